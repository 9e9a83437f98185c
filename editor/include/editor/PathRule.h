#pragma once
// Turning a picked file name into the path stored in the descriptor.
#include <string>

namespace rvt::editor {

// What a browse button stores for a file outside the start directory.
enum class OutsideRule {
    BelowRoot,  // the path below "/", with backslashes (video, covers, thumbnail, description)
    KeepWhole,  // the name as the system spells it (player, codec)
};

// The current directory as the editor keeps it: no trailing "/", except "/" itself.
std::string StartDirFrom(std::string cwd);

// The stored form of `picked` (an absolute name, UTF-8 bytes). Inside
// `startDir` it is the relative path with backslashes, since that is how the
// descriptor spells paths for every launcher. Comparisons are byte by byte.
std::string PickedPath(const std::string& startDir, const std::string& picked, OutsideRule rule);

}  // namespace rvt::editor
