#pragma once
// The services a program uses. Each service is an interface in its own
// header, next to its real implementation: IDialogs (Dialogs.h), IShell
// (Shell.h), IDesktopWindows (X11Windows.h) and IMediaPlayers
// (MediaPlayers.h) and ICompositorWindows (CompositorWindows.h). Programs install the real ones once at start with
// UseRealServices(); tests install recording fakes.
#include <cstdint>

namespace rvt::platform {

class IDialogs;
class IShell;
class IDesktopWindows;
class IMediaPlayers;
class ICompositorWindows;

// Another program's process; 0: not known.
using ProcessId = std::int64_t;

struct Services {
    IDialogs* dialogs = nullptr;
    IShell* shell = nullptr;
    IDesktopWindows* windows = nullptr;
    IMediaPlayers* players = nullptr;
    ICompositorWindows* compositor = nullptr;

    // The installed service. A service nobody installed is a fault of the
    // program or the test: it ends the process with a message naming it,
    // rather than quietly reaching the real desktop.
    IDialogs& Dialogs() const;
    IShell& Shell() const;
    IDesktopWindows& Windows() const;
    IMediaPlayers& Players() const;
    ICompositorWindows& Compositor() const;
};

// The program-wide services: empty until installed.
Services& Platform();
// Installs the real implementations (QtDialogs, the GIO/exec shell, X11, MPRIS, KWin).
void UseRealServices();

// Handles the window messages already waiting, once.
void ProcessMessages();

}  // namespace rvt::platform
