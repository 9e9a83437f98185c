#include "platform/Services.h"

#include <QCoreApplication>

#include "platform/Dialogs.h"
#include "platform/Shell.h"
#include "platform/X11Windows.h"

namespace rvt::platform {

namespace {
QtDialogs& RealDialogs()
{
    static QtDialogs d;
    return d;
}
RealShell& RealShellInstance()
{
    static RealShell s;
    return s;
}
X11DesktopWindows& RealWindows()
{
    static X11DesktopWindows w;
    return w;
}
}  // namespace

Services& Platform()
{
    static Services services;
    // A service nobody installed is the real one, created on first use.
    if (!services.dialogs)
        services.dialogs = &RealDialogs();
    if (!services.shell)
        services.shell = &RealShellInstance();
    if (!services.windows)
        services.windows = &RealWindows();
    return services;
}

void UseRealServices()
{
    Services& s = Platform();
    s.dialogs = &RealDialogs();
    s.shell = &RealShellInstance();
    s.windows = &RealWindows();
}

void ProcessMessages() { QCoreApplication::processEvents(); }

}  // namespace rvt::platform
