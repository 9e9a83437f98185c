#pragma once
// Descriptor paths on Linux: "\" and "/" both separate, relative paths resolve
// against the current directory, a missing exact path is matched component by
// component without regard to case, and X:\ paths go through the Wine prefix.
#include <optional>
#include <string>

class QString;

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

// The bytes of the file `name` stands for, `name` being a file name as Qt
// gives it (a dialog's answer). Qt shows every byte of a name that is not
// UTF-8 as U+FFFD and cannot turn it back, so a part of the path that shows
// U+FFFD stands for the entry of its folder that Qt shows so; when there is
// none, for what was typed. Nullopt when several entries show so.
std::optional<std::string> LocalFileName(const QString& name);

// The current directory.
std::string CurrentDirectory();

// Makes `path` the current directory, for this process and the programs it
// starts. Returns 0, or the errno value of the failure.
int ChangeDirectory(const std::string& path);

}  // namespace rvt::platform
