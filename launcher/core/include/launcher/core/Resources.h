#pragma once
// The launcher's compiled-in pictures besides the button art (ButtonArt.h):
// the about picture and the program icon.
#include <QString>

namespace rvt::launcher {

// Registers them (the library is static); safe to call more than once.
void InitLauncherResources();
// The about picture (also drawn at twice the size, `scale` 2) and the
// program icon, from the resources.
QString AboutPicturePath(int scale = 1);
QString ProgramIconPath();

}  // namespace rvt::launcher
