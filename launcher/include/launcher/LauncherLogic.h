#pragma once
// The launcher's logic that needs no window: the codec check, Play, the
// full-screen hand-off and reading the movie description.
#include <QRect>
#include <QString>
#include <QtGlobal>
#include <cstddef>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "descriptor/Description.h"
#include "descriptor/MovieDescriptor.h"
#include "launcher/FullScreenHandOff.h"
#include "platform/Pictures.h"
#include "platform/Shell.h"
#include "platform/Translations.h"

namespace rvt::platform {
class IShell;
class IDesktopWindows;
}  // namespace rvt::platform

namespace rvt::launcher {

inline constexpr const char* kApplicationTitle = "RVTLauncher";
// The launcher's own texts, in English; Tr() gives them in the user's language.
inline constexpr const char* kMainCaption = QT_TRANSLATE_NOOP("rvt::launcher", "Kelpa launching system V1.1");
inline constexpr const char* kDescriptorMissingText = QT_TRANSLATE_NOOP("rvt::launcher", "RvT.INI not found!");
inline constexpr const char* kCodecQuestionText =
    QT_TRANSLATE_NOOP("rvt::launcher", "I think Kelpa is not installed!\rDo you want to install the Kelpa codec?");
inline constexpr const char* kCodecSetupMissingText = QT_TRANSLATE_NOOP("rvt::launcher", "Codec Package not found !");
inline constexpr const char* kVideoMissingText = QT_TRANSLATE_NOOP("rvt::launcher", "Video not found !");
inline constexpr const char* kPlayerMissingText = QT_TRANSLATE_NOOP("rvt::launcher", "Player not found !");
// Another program's title: never translated.
inline constexpr const char* kMediaPlayerTitle = "Windows Media Player";

// One of the texts above in the user's language.
QString Tr(const char* text);
inline constexpr int kHandOffIntervalMs = 8000;

// Where the thumbnail (main window) and the covers (covers window) are drawn,
// stretched to fill.
inline constexpr QRect kThumbnailBounds{136, 48, 225, 305};
inline constexpr QRect kCoverBounds{20, 40, 393, 497};

// The pictures the windows load at start, for decoding them ahead: the
// thumbnail and the front cover as the descriptor in the current directory
// names them, when they exist. Reads the descriptor on its own and never
// raises; the windows still read it themselves and report its errors.
std::vector<platform::PictureRequest> StartupPictures();

// A descriptor text as shown on screen (UTF-8 when valid, else Windows-1252).
QString DisplayText(const std::string& bytes);

// The launcher's labels and fields are a few hundred pixels wide: they are
// given at most this many bytes of a text, so an enormous descriptor line
// costs no more to show than a short one.
inline constexpr std::size_t kShownTextBytes = 4096;
// Which part a box shows of a text too long for it: a field from its left
// edge shows the start, a centred label the middle.
enum class ShownPart { Start, Middle };
// The part of a descriptor text that a box can show, decoded as the whole
// text would be; the whole text when it is short.
QString DisplayText(const std::string& bytes, ShownPart part);

// The codec file under the Windows directory: "<windows>\System\Kelpac32.dll".
std::string CodecDllPath();
bool CodecInstalled();

// A shell open result above 32 means the program started.
inline bool ShellOpenSucceeded(int result) { return result > 32; }

struct PlayOptions {
    platform::PlayerStart start = platform::PlayerStart::AsTheDesktopDoes;
    // Runs, from the event loop, with the message to show when the open
    // fails after the shell reported success.
    std::function<void(const QString& message)> onLateFailure;
};

// Play: opens the video (PlayerKind 1) as a document, or starts the other
// player (PlayerKind 3) as a program, through the shell. Returns the message
// to show when that failed. `record` gets the video's path and what the
// shell started.
std::optional<QString> PlayMovie(const TMovieDescriptor& d, platform::IShell& shell, PlayRecord* record = nullptr,
                                 const PlayOptions& options = {});

// The hand-off: find the media player's window by its title, bring it to the
// front, handle waiting messages once, then Alt down, Enter down, Enter up,
// Alt up, meant for that window alone. Without the window no key is sent:
// they would land in whatever program has the focus.
void HandOffToMediaPlayer(platform::IDesktopWindows& windows, const std::function<void()>& processMessages);

// How much description text the box takes: line bytes plus one per line
// break. Reading stops there.
inline constexpr std::size_t kDescriptionCapacity = std::size_t{16} << 20;  // 16 MiB

// The box holds its text in blocks of at most this many characters: a block
// is laid out whole when any of it is in view, and a document of many small
// blocks is slow to fill. Lines are gathered into blocks, joined by line
// separators; a longer line is broken into blocks, at a blank where it has one.
inline constexpr qsizetype kDescriptionBlockChars = 4096;

// The description is longer than the box takes (the reading's
// rvt::EDescriptionTooLong), in the user's language.
class EDescriptionTooLong : public platform::ETranslatableError {
public:
    explicit EDescriptionTooLong(std::size_t capacity);
};

// The lines of a description file, read in file order until the end of its
// text, for the box: NUL bytes dropped, each line decoded for the screen,
// lines gathered into blocks as above (a line break inside a line shows as a
// line separator). `lines` counts the file's lines. A failure part-way keeps
// the lines read before it in `text` and the failure in `error`.
struct DescriptionText {
    QString text;
    int lines = 0;
    std::exception_ptr error;
};
DescriptionText ReadDescription(const std::string& storedPath, std::size_t capacity = kDescriptionCapacity);

// What tests and benchmarks may change about a launcher.
struct LauncherOptions {
    int timer1IntervalMs = kHandOffIntervalMs;
    std::size_t descriptionCapacity = kDescriptionCapacity;
    HandOffLimits fullScreenLimits;
    HandOffClock fullScreenClock = HandOffClock::Steady();
};

}  // namespace rvt::launcher
