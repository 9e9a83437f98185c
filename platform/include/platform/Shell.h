#pragma once
// The shell open of a descriptor path, and the real one: documents, and
// programs this system cannot run itself, go to the desktop's default
// application through GIO; native programs are started directly.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/Services.h"

namespace rvt::platform {

// What a shell open is given. A document (the video, and any other file the
// descriptor names as data) goes to the desktop's default application for its
// type and is never run itself, whatever its bits say: on a disc without
// Rock Ridge every file is executable. Only what the descriptor names as a
// program (the other player, the codec installer) is started as one.
enum class OpenAs { Document, Program };

// How a document's application starts.
enum class PlayerStart {
    AsTheDesktopDoes,
    // The movie is to end up full screen, and nothing can reach a player's own
    // window on this session once it shows (a Wayland compositor that offers
    // ordinary clients no way to it). On such a session, a known player that
    // nothing could reach then is started so that something can: through the
    // X server, where the window manager reaches it, or with its own
    // full-screen option. Any other application starts as usual.
    Reachable,
};

struct OpenOptions {
    PlayerStart start = PlayerStart::AsTheDesktopDoes;
    // An open can fail after ShellOpen reported success: an application
    // started through D-Bus activation answers only later. This runs then,
    // from the event loop, with the failure's result.
    std::function<void(int result)> onLateFailure;
};

// Shell open of a descriptor path. Result above 32: started. Otherwise
// 2 not found, 5 access denied, 31 no associated application, 8 out of resources.
class IShell {
public:
    virtual ~IShell() = default;
    virtual int ShellOpen(const std::string& storedPath, OpenAs as, const OpenOptions& options = {}) = 0;
    // The process that the last successful ShellOpen started; 0 when that is
    // not known (a player started through D-Bus activation reports none).
    virtual ProcessId LastStartedProcess() const = 0;
    // The bus name of the application that the last successful ShellOpen
    // started through D-Bus activation; empty for any other start.
    virtual std::string LastActivatedName() const = 0;
    // True while `pid` runs; one that ended but was not reaped yet has ended.
    virtual bool ProcessRunning(ProcessId pid) const = 0;
    // How long ago `pid` started, in milliseconds; nullopt when it is gone.
    virtual std::optional<std::int64_t> ProcessAgeMs(ProcessId pid) const = 0;
};

// Results of the shell open (the authoring system's convention).
inline constexpr int kShellStarted = 42;  // any value above 32 is success
inline constexpr int kShellFileNotFound = 2;
inline constexpr int kShellAccessDenied = 5;
inline constexpr int kShellOutOfResources = 8;
inline constexpr int kShellNoAssociation = 31;

class RealShell : public IShell {
public:
    int ShellOpen(const std::string& storedPath, OpenAs as, const OpenOptions& options = {}) override;
    ProcessId LastStartedProcess() const override { return lastStarted_; }
    std::string LastActivatedName() const override { return lastActivated_; }
    // From /proc: a zombie has ended.
    bool ProcessRunning(ProcessId pid) const override;
    std::optional<std::int64_t> ProcessAgeMs(ProcessId pid) const override;

private:
    ProcessId lastStarted_ = 0;
    std::string lastActivated_;
};

// True for a regular file we may execute that this system can run itself: an
// ELF binary or a "#!" script. Windows programs and data files that merely
// carry an execute bit (common on removable media) are not.
bool IsNativeExecutable(const std::string& path);

// Starts `path` with argv[0] = path and no other argument, no shell, same
// working directory. Does not wait for it; the child is never left a zombie.
// Returns kShellStarted or a failure code; `started` gets the program's
// process id.
int SpawnDetached(const std::string& path, ProcessId* started = nullptr);

// What an open with the default application started.
struct StartedApplication {
    ProcessId pid = 0;          // the process GIO started; 0 when none it could tell
    std::string activatedName;  // the bus name, for an application started through D-Bus activation
};

// Opens `absolutePath` with the default application for its type.
int OpenWithDefaultApplication(const std::string& absolutePath, StartedApplication* started = nullptr,
                               const OpenOptions& options = {});

// How a known player is started so that its window can be brought to full
// screen on a Wayland session, from the program its desktop entry runs.
struct ReachableStart {
    std::string variable, value;  // set in the player's environment alone
    std::string option;           // or: its own full-screen option
};
std::optional<ReachableStart> ReachableStartFor(const std::string& program);

// The desktop entry's command line with `option` as the program's first
// argument; nullopt when the line cannot be read.
std::optional<std::string> CommandLineWithOption(const std::string& exec, const std::string& option);

// True on a Wayland session where the X server is there too (XWayland).
bool WaylandSessionWithX11();

}  // namespace rvt::platform
