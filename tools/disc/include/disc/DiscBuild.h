#pragma once
// rvt-disc build: a disc folder or image made of an author's folder (rvt.ini
// and the media it names) and the launcher's runtime.
#include <stdexcept>
#include <string>
#include <vector>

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

struct IsoOptions {
    bool force = false;   // replace an existing image file
    bool zisofs = false;  // compress the runtime (Rock Ridge readers only)
    std::string xorriso = "xorriso";
};

// Writes the same tree as a Rock Ridge and Joliet ISO 9660 image, with the
// movie title as volume id; links inside the source stay links (Rock Ridge
// only). Uses xorriso.
void BuildIso(const std::string& source, const std::string& isoFile, const std::string& runtime,
              const IsoOptions& options);

}  // namespace rvt::disc
