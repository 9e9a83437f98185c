#pragma once
// The launcher's own texts, in English; Tr() gives them in the user's language.
#include <QString>
#include <QtGlobal>

namespace rvt::launcher {

inline constexpr const char* kApplicationTitle = "RVTLauncher";
inline constexpr const char* kMainCaption = QT_TRANSLATE_NOOP("rvt::launcher", "Kelpa launching system V1.1");
inline constexpr const char* kDescriptorMissingText = QT_TRANSLATE_NOOP("rvt::launcher", "RvT.INI not found!");
inline constexpr const char* kCodecQuestionText =
    QT_TRANSLATE_NOOP("rvt::launcher", "I think Kelpa is not installed!\rDo you want to install the Kelpa codec?");
inline constexpr const char* kCodecSetupMissingText = QT_TRANSLATE_NOOP("rvt::launcher", "Codec Package not found !");
inline constexpr const char* kVideoMissingText = QT_TRANSLATE_NOOP("rvt::launcher", "Video not found !");
inline constexpr const char* kPlayerMissingText = QT_TRANSLATE_NOOP("rvt::launcher", "Player not found !");

// One of the texts above in the user's language.
QString Tr(const char* text);

}  // namespace rvt::launcher
