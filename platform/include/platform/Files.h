#pragma once
// Descriptor paths on Linux: "\" and "/" both separate, relative paths resolve
// against the current directory, a missing exact path is matched component by
// component without regard to case, and X:\ paths go through the Wine prefix.
#include <string>

namespace rvt::platform {

// The local path a stored path names. When nothing matches, the path as
// spelled (with "/" separators) is returned; it then does not exist.
std::string ResolvePath(const std::string& stored);

// True when the stored path resolves to an existing regular file (links
// followed). Directories and the empty path never count.
bool FileExists(const std::string& stored);

// $WINEPREFIX when set, otherwise ~/.wine; without trailing slash.
std::string WinePrefix();

// $WINEPREFIX (or ~/.wine) + "/drive_c/windows", without trailing slash.
std::string WindowsDirectory();

// The current directory.
std::string CurrentDirectory();

// Makes `path` the current directory, for this process and the programs it
// starts. Returns 0, or the errno value of the failure.
int ChangeDirectory(const std::string& path);

}  // namespace rvt::platform
