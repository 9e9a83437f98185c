#pragma once
// Fonts, system colours and window placement shared by both programs.
#include <QFont>
#include <QList>
#include <QStringList>
#include <QString>
#include <string>
#include <vector>

#include "platform/Colours.h"

class QApplication;
class QWidget;

namespace rvt::platform {

// Font substitutions and the system colours; both programs call it at start.
void InitDesktop(QApplication& app, const QString& applicationTitle);

// A design font: family as designed ("MS Sans Serif", "Comic Sans MS"),
// height -N meaning N pixels.
QFont DesignFont(const QString& family, int height, bool bold = false, bool italic = false);

// Adds the font files in `folder` that match `nameFilters` ("*.ttf") to the
// program's fonts, for fonts that travel with the program. They take the
// place of installed fonts of the same family and style. Returns how many
// were added.
int AddApplicationFonts(const QString& folder, const QStringList& nameFilters);

// The same for a folder named by its bytes, as the file system spells it
// (it need not be valid text): the files are read here and given to the
// font database as data. `patterns` are shell patterns ("ComicNeue-*").
int AddApplicationFontFiles(const std::string& folder, const std::vector<std::string>& patterns);

// Loads the font database and looks up the given fonts, so that a window's
// first paint finds them ready instead of paying for it. Meant for a worker
// thread (the font database is shared between threads), once the
// application object exists.
void PreloadFonts(const QList<QFont>& fonts);

// Centres `w` over `main` the first time it is shown (never at a negative
// position); later calls keep where it is.
void CenterOverOnce(QWidget* w, const QWidget* main);

}  // namespace rvt::platform
