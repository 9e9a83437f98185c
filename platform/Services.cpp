/*
 * Holds the process-wide set of platform service pointers and hands each one out by reference. A
 * service that was never installed ends the process with a message instead. UseRealServices
 * installs function-local static real implementations into Platform(); other code can assign its
 * own objects there.
 */
#include "platform/Services.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

#include "platform/CompositorWindows.h"
#include "platform/Dialogs.h"
#include "platform/MediaPlayers.h"
#include "platform/Shell.h"
#include "platform/X11Windows.h"

namespace rvt::platform {

namespace {

// Aborts rather than throwing, so callers of the accessors never see an exception for a missing
// service.
[[noreturn]] void Missing(const char* service) {
    std::fprintf(stderr,
                 "rvt: the %s service is not installed (programs call UseRealServices(), tests install a fake)\n",
                 service);
    std::abort();
}

}  // namespace

IDialogs& Services::Dialogs() const {
    if (!dialogs) Missing("dialogs");
    return *dialogs;
}

IShell& Services::Shell() const {
    if (!shell) Missing("shell");
    return *shell;
}

IDesktopWindows& Services::Windows() const {
    if (!windows) Missing("desktop windows");
    return *windows;
}

IMediaPlayers& Services::Players() const {
    if (!players) Missing("media players");
    return *players;
}

ICompositorWindows& Services::Compositor() const {
    if (!compositor) Missing("compositor windows");
    return *compositor;
}

Services& Platform() {
    static Services services;
    return services;
}

void UseRealServices() {
    static QtDialogs dialogs;
    static RealShell shell;
    static X11DesktopWindows windows;
    static MprisPlayers players;
    static KWinWindows compositor;
    // The statics outlive this assignment, so the pointers stay valid; calling again reinstalls
    // the same objects.
    Platform() = Services{&dialogs, &shell, &windows, &players, &compositor};
}

// Handles the pending Qt events of the calling thread once and returns without waiting for more.
void ProcessMessages() { QCoreApplication::processEvents(); }

}  // namespace rvt::platform
