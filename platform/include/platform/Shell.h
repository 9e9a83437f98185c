#pragma once
// The shell open of a descriptor path, and the real one: documents, and
// programs this system cannot run itself, go to the desktop's default
// application through GIO; native programs are started directly.
#include <string>

#include "platform/ProcessId.h"

namespace rvt::platform {

// What a shell open is given. A document (the video, and any other file the
// descriptor names as data) goes to the desktop's default application for its
// type and is never run itself, whatever its bits say: on a disc without
// Rock Ridge every file is executable. Only what the descriptor names as a
// program (the other player, the codec installer) is started as one.
enum class OpenAs { Document, Program };

// Shell open of a descriptor path. Result above 32: started. Otherwise
// 2 not found, 5 access denied, 31 no associated application, 8 out of resources.
class IShell {
public:
    virtual ~IShell() = default;
    virtual int ShellOpen(const std::string& storedPath, OpenAs as) = 0;
    // The process that the last successful ShellOpen started; 0 when that is
    // not known (a player started through D-Bus activation reports none).
    virtual ProcessId LastStartedProcess() const = 0;
    // True while `pid` runs; one that ended but was not reaped yet has ended.
    virtual bool ProcessRunning(ProcessId pid) const = 0;
};

// Results of the shell open (the authoring system's convention).
inline constexpr int kShellStarted = 42;  // any value above 32 is success
inline constexpr int kShellFileNotFound = 2;
inline constexpr int kShellAccessDenied = 5;
inline constexpr int kShellOutOfResources = 8;
inline constexpr int kShellNoAssociation = 31;

class RealShell : public IShell {
public:
    int ShellOpen(const std::string& storedPath, OpenAs as) override;
    ProcessId LastStartedProcess() const override { return lastStarted_; }
    // From /proc: a zombie has ended.
    bool ProcessRunning(ProcessId pid) const override;

private:
    ProcessId lastStarted_ = 0;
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

// Opens `absolutePath` with the default application for its type. `started`
// gets the process GIO started, 0 when it started none it could tell
// (D-Bus activation).
int OpenWithDefaultApplication(const std::string& absolutePath, ProcessId* started = nullptr);

}  // namespace rvt::platform
