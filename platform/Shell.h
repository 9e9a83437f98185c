#pragma once
// The real shell open: documents, and programs this system cannot run itself,
// go to the desktop's default application through GIO; native programs are
// started directly.
#include <string>

#include "platform/Services.h"

namespace rvt::platform {

// Results of the shell open (the authoring system's convention).
inline constexpr int kShellStarted = 42;  // any value above 32 is success
inline constexpr int kShellFileNotFound = 2;
inline constexpr int kShellAccessDenied = 5;
inline constexpr int kShellOutOfResources = 8;
inline constexpr int kShellNoAssociation = 31;

class RealShell : public IShell {
public:
    int ShellOpen(const std::string& storedPath, OpenAs as) override;
};

// True for a regular file we may execute that this system can run itself: an
// ELF binary or a "#!" script. Windows programs and data files that merely
// carry an execute bit (common on removable media) are not.
bool IsNativeExecutable(const std::string& path);

// Starts `path` with argv[0] = path and no other argument, no shell, same
// working directory. Does not wait for it; the child is never left a zombie.
// Returns kShellStarted or a failure code.
int SpawnDetached(const std::string& path);

// Opens `absolutePath` with the default application for its type.
int OpenWithDefaultApplication(const std::string& absolutePath);

}  // namespace rvt::platform
