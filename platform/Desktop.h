#pragma once
// Fonts, system colours and window placement shared by both programs.
#include <QColor>
#include <QFont>
#include <QString>

class QApplication;
class QWidget;

namespace rvt::platform {

inline const QColor kColor3DDkShadow{0x40, 0x40, 0x40};
inline const QColor kColorBtnFace{0xD4, 0xD0, 0xC8};
inline const QColor kColorWindowText{0, 0, 0};

// Font substitutions and the system colours; both programs call it at start.
void InitDesktop(QApplication& app, const QString& applicationTitle);

// A design font: family as designed ("MS Sans Serif", "Comic Sans MS"),
// height -N meaning N pixels.
QFont DesignFont(const QString& family, int height, bool bold = false, bool italic = false);

// Centres `w` over `main` the first time it is shown (never at a negative
// position); later calls keep where it is.
void CenterOverOnce(QWidget* w, const QWidget* main);

}  // namespace rvt::platform
