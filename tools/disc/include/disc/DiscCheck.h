#pragma once
// rvt-disc check: what the launcher would stumble on in a disc folder, found
// with the launcher core's own start-up reading (the functions its windows
// call), so that the check and the launcher cannot disagree.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "launcher/core/DescriptionText.h"

namespace rvt::disc {

// One finding: the file it concerns (as the descriptor spells it, or a name
// in the disc's root) and what the launcher would do.
struct Problem {
    std::string file;
    std::string message;
};

// Capacities of the media a disc goes on: an 80-minute CD and a single-layer DVD.
inline constexpr std::uint64_t kCdBytes = 360'000ull * 2048;
inline constexpr std::uint64_t kDvdBytes = 2'295'104ull * 2048;

// What the launcher shows when it starts from the folder, as its own start-up
// reading finds it.
struct LauncherStart {
    bool descriptorFound = false;  // false: "RvT.INI not found!" first
    std::string startError;        // the error that ends the main window's start-up early
    bool movieInfoButton = true;
    bool thumbnail = false;
    bool coversButton = true;
    bool title = false;  // false: the title label keeps "Movie title"
    bool codecCheck = false;
    // The covers window.
    bool frontCover = false;
    bool frontCoverButton = true;
    bool backCoverButton = true;
    std::string coversError;  // the error that ends its start-up
    // The movie information window, opened by its button.
    bool description = false;      // it shows some description text
    std::string descriptionError;  // the error its fill ends with
};

struct CheckReport {
    std::string dir;
    // What breaks what the disc is for: the video, the pictures, the
    // description, the descriptor itself.
    std::vector<Problem> problems;
    // What concerns the codec installer alone: on Linux the launcher asks
    // about the codec whatever the disc holds, so these do not fail a check.
    std::vector<Problem> warnings;
    // The bytes the disc takes, counted in 2 KiB sectors as a disc stores
    // them, with the launcher's runtime (added when the folder has none yet).
    std::uint64_t bytes = 0;
    bool runtimeOnDisc = false;
    LauncherStart launcher;
};

// Checks the disc folder `dir`. `runtimeBytes` is what the runtime adds when
// the folder does not hold it yet; `descriptionCapacity` is how much
// description the launcher's box takes.
CheckReport CheckDisc(const std::string& dir, std::uint64_t runtimeBytes,
                      std::size_t descriptionCapacity = launcher::kDescriptionCapacity);

// The bytes a folder takes on a disc, in 2 KiB sectors (links followed).
std::uint64_t DiscBytes(const std::string& dir);

// One "FILE: what" line per problem, one "FILE: warning: what" line per
// warning, then one line on the counts and the size.
std::string ReportText(const CheckReport& report);
// The same as one JSON object.
std::string ReportJson(const CheckReport& report);

}  // namespace rvt::disc
