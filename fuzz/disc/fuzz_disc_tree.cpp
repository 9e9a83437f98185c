// A random folder tree (names, sizes, links anywhere, FIFOs) as a disc's
// source. Check never crashes; a build fails exactly when the check finds
// something that stops it, then leaves nothing; a build that succeeds holds
// every file of the source, links resolved.
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "disc/DiscBuild.h"
#include "disc/DiscCheck.h"
#include "disc/DiscTree.h"

namespace fs = std::filesystem;

namespace {

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool Empty() const { return pos_ >= size_; }
    unsigned Byte() { return pos_ < size_ ? data_[pos_++] : 0; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// Names that mean something to a disc, to Joliet or to the editor, and
// plain ones that differ only in letter case.
std::string Name(Input& in) {
    static const char* const names[] = {
        "a",       "A",          "b",           "rvt.ini",   "RVT.INI",    "RVTLauncher", "autorun.sh",
        ".rvt",    ".git",       "what?.avi",   "what_.avi", "Video",      "video",       "x y",
        ".rvt.ini.0123456789abcdef.tmp",        "caf\xC3\xA9", "caf\xE9",  "deep",        "lib"};
    const unsigned pick = in.Byte();
    if (pick < std::size(names) * 12) return names[pick % std::size(names)];
    return std::string(1 + in.Byte() % 80, char('a' + pick % 26));
}

std::string LinkTarget(Input& in, const std::vector<std::string>& made, const fs::path& root) {
    switch (in.Byte() % 8) {
    case 0: return "..";
    case 1: return ".";
    case 2: return "/proc/self/environ";
    case 3: return (root.parent_path() / "outside").string();
    case 4: return "missing";
    case 5: return made.empty() ? "a" : (root / made[in.Byte() % made.size()]).string();
    default: {
        if (made.empty()) return "a";
        // Relative to the link's folder: climb a little, then down.
        std::string up;
        for (unsigned i = in.Byte() % 3; i > 0; --i) up += "../";
        return up + made[in.Byte() % made.size()];
    }
    }
}

void Trap(bool failed) {
    if (failed) __builtin_trap();
}

std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/rvt-fuzz-XXXXXX";
    if (!::mkdtemp(tmpl.data())) return 0;
    const fs::path work = tmpl;
    const fs::path root = work / "src", out = work / "out", runtime = work / "runtime";
    fs::create_directories(root);
    std::ofstream(root / "rvt.ini") << "Fuzzed\r\n";
    std::ofstream(work / "outside") << "secret";
    fs::create_directories(runtime / ".rvt");
    for (const char* f : {"RVTLauncher", "autorun.sh", ".rvt/start.pack"}) std::ofstream(runtime / f) << f;

    Input in(data, size);
    std::vector<std::string> made;  // relative paths, folders and files
    std::string here;               // the folder entries go into
    std::error_code ec;
    for (int ops = 0; ops < 24 && !in.Empty(); ++ops) {
        const unsigned op = in.Byte() % 6;
        const std::string rel = here.empty() ? Name(in) : here + "/" + Name(in);
        const fs::path p = root / rel;
        if (fs::exists(fs::symlink_status(p, ec))) continue;
        if (op == 0) {
            if (fs::create_directory(p, ec)) made.push_back(rel);
        } else if (op == 1) {
            std::ofstream(p, std::ios::binary) << std::string(in.Byte() * 37, 'x');
            made.push_back(rel);
        } else if (op == 2) {
            fs::create_symlink(LinkTarget(in, made, root), p, ec);
        } else if (op == 3) {
            if (in.Byte() % 4 == 0) ::mkfifo(p.c_str(), 0644);
        } else if (op == 4 && !made.empty()) {
            const std::string& next = made[in.Byte() % made.size()];
            if (fs::is_directory(fs::symlink_status(root / next, ec))) here = next;
        } else {
            here = fs::path(here).parent_path().string();
        }
    }

    const rvt::disc::CheckReport report = rvt::disc::CheckDisc(root.string(), 0);
    const rvt::disc::DiscTree tree = rvt::disc::ScanTree(root.string());
    // What stops a build is among what check reports.
    for (const rvt::disc::Problem& stop : tree.stops) {
        bool listed = false;
        for (const rvt::disc::Problem& p : report.problems) listed = listed || p.message == stop.message;
        Trap(!listed);
    }
    bool built = true;
    // libFuzzer's timer signal would cut a file copy short (rvt-disc itself
    // handles no signal but those that stop a build); it waits meanwhile.
    sigset_t alarm, old;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    pthread_sigmask(SIG_BLOCK, &alarm, &old);
    try {
        rvt::disc::BuildFolder(root.string(), out.string(), runtime.string(), false);
    } catch (const rvt::disc::EBuildFailed&) {
        built = false;
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    Trap(built != tree.stops.empty());
    if (!built) Trap(fs::exists(out));
    for (const rvt::disc::TreeEntry& e : tree.entries) {
        if (!built) break;
        const fs::path copy = out / e.path;
        Trap(fs::is_symlink(copy));
        if (e.kind == rvt::disc::TreeEntry::Kind::File)
            Trap(Bytes(copy) != Bytes(root / e.path));
        else if (e.kind == rvt::disc::TreeEntry::Kind::Link && !e.targetIsFolder)
            Trap(Bytes(copy) != Bytes(root / e.target));
        else
            Trap(!fs::is_directory(copy));
    }
    fs::remove_all(work, ec);
    return 0;
}
