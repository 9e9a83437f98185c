#pragma once
// rvt-disc build: a disc folder or image made of an author's folder (rvt.ini
// and the media it names) and the launcher's runtime.
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "disc/DiscNames.h"

namespace rvt::disc {

// A build that cannot be done; the message says why.
class EBuildFailed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A build stopped by SIGINT, SIGTERM or SIGHUP, after it removed what it wrote.
class EBuildInterrupted : public EBuildFailed {
public:
    explicit EBuildInterrupted(int signal);
    int Signal() const { return signal_; }

private:
    int signal_;
};

// The runtime rvt-disc puts on discs: `explicitDir` when given, otherwise
// the first of `candidates` that holds a runtime. Raises EBuildFailed when
// there is none.
std::string FindRuntime(const std::string& explicitDir, const std::vector<std::string>& candidates);
bool IsRuntime(const std::string& dir);

// Where an installed or built rvt-disc looks for the runtime: beside the
// build's bin folder (../lib/rvt/disc-runtime) and at the installed place
// (`installedRelative`, relative to the program's folder).
std::vector<std::string> RuntimeCandidates(const std::string& programDir, const std::string& installedRelative);

// Writes the disc into the folder `output`: the source's files unchanged
// (links resolved), then autorun.sh, RVTLauncher and the runtime folder .rvt,
// with a record of what it wrote in .rvt/manifest. A non-empty `output` is
// refused unless `force`, which replaces a disc built there before: what its
// record lists, while nothing else is there and nothing of it changed. The
// source is only read; what `check` finds stopping a build is refused. A
// build that fails or is interrupted leaves nothing of its own behind.
void BuildFolder(const std::string& source, const std::string& output, const std::string& runtime, bool force);

// Raises EBuildFailed unless `source` is a folder holding an rvt.ini.
void CheckSourceFolder(const std::string& source);

struct IsoOptions {
    bool force = false;   // replace an existing image file
    bool zisofs = false;  // compress the runtime (Rock Ridge readers only)
    std::string xorriso = "xorriso";
    // Told now and then while the image is written: the bytes written so
    // far and the part of the whole, in percent.
    std::function<void(std::uint64_t bytes, double percent)> progress;
};

struct ImageBuilt {
    std::string path;  // absolute, links on the way resolved
    std::uint64_t bytes = 0;
    VolumeLabels labels;
};

// Writes the same tree as a Rock Ridge and Joliet ISO 9660 image, labelled
// after the movie title (VolumeLabels); links inside the source stay links
// (Rock Ridge only). Uses xorriso.
ImageBuilt BuildIso(const std::string& source, const std::string& isoFile, const std::string& runtime,
                    const IsoOptions& options);

// The media files (videos, pictures, sound) of a disc folder that its
// rvt.ini names nowhere, as paths relative to the folder: most often the
// file the author meant to name. The launcher's own files are not counted.
std::vector<std::string> UnnamedMedia(const std::string& source);

// What a build says when it is done: where the disc went, its size and the
// media it fits, its label, and the unnamed media of the source.
struct BuildSummary {
    std::string output;
    bool image = false;
    std::uint64_t bytes = 0;
    VolumeLabels labels;
    std::vector<std::string> unnamedMedia;
};
std::string SummaryText(const BuildSummary& summary);

}  // namespace rvt::disc
