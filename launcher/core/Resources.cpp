/*
 * Registers the launcher's compiled-in resources and names the about picture, per scale, and the
 * icon within them.
 */
#include "launcher/core/Resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void InitLauncherQrc() { Q_INIT_RESOURCE(launcher); }

namespace rvt::launcher {

void InitLauncherResources() {
    // A function-local static initialiser runs once, even with concurrent callers.
    static const bool done = (InitLauncherQrc(), true);
    (void)done;
}

QString AboutPicturePath(int scale) {
    return scale == 1 ? QStringLiteral(":/launcher/about.jpg") : QStringLiteral(":/launcher/about@%1x.jpg").arg(scale);
}
QString ProgramIconPath() { return QStringLiteral(":/launcher/icon.png"); }

}  // namespace rvt::launcher
