#pragma once
// The files a disc made of a folder holds, and the rules both `check` and
// `build` apply to them: what stops a build (links that leave the folder or
// loop, special files, unreadable files) and what only changes on the disc
// (names that meet under Joliet or by letter case).
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "disc/DiscCheck.h"

namespace rvt::disc {

struct TreeEntry {
    enum class Kind { Folder, File, Link };
    Kind kind = Kind::File;
    std::string path;  // relative to the folder, "/" between names
    mode_t mode = 0;   // folders and files: their permission bits
    std::uint64_t size = 0;
    // Links: what they resolve to, relative to the folder (every link on
    // the way followed; empty for the folder itself), and its kind.
    std::string target;
    bool targetIsFolder = false;
};

struct DiscTree {
    // Parents before their contents, names in byte order.
    std::vector<TreeEntry> entries;
    // What a build refuses, and what it builds but a reader sees changed.
    std::vector<Problem> stops;
    std::vector<Problem> changes;
    // The files' bytes in 2 KiB sectors (a link takes none).
    std::uint64_t bytes = 0;
};

struct ScanOptions {
    // Leave out the names rvt-disc writes itself at the root (autorun.sh,
    // RVTLauncher, .rvt): a source's own copies do not go on its disc.
    bool skipOurNames = true;
};

// Reads the folder `root` as a build copies it. Version control folders and
// the editor's hidden save temporaries stay out everywhere.
DiscTree ScanTree(const std::string& root, const ScanOptions& options = {});

// True for the names a build leaves out wherever they are.
bool LeftOffDisc(const std::string& name);
// The names rvt-disc itself puts at a disc's root.
bool IsOurRootName(const std::string& name);

}  // namespace rvt::disc
