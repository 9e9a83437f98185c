#include "disc/DiscBuild.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <unordered_map>
#include <utility>

#include "descriptor/InOutError.h"
#include "descriptor/MovieDescriptor.h"
#include "descriptor/TextCodec.h"
#include "descriptor/TextFile.h"
#include "disc/DiscCheck.h"
#include "disc/DiscNames.h"
#include "disc/DiscTree.h"
#include "Xorriso.h"

namespace fs = std::filesystem;

namespace rvt::disc {

namespace {

[[noreturn]] void Fail(const std::string& message) { throw EBuildFailed(message); }

[[noreturn]] void FailErrno(const std::string& what, const fs::path& path, int err) {
    Fail(what + " " + path.string() + ": " + std::strerror(err));
}

bool IsWithin(const fs::path& inner, const fs::path& outer) {
    auto o = outer.begin();
    auto i = inner.begin();
    for (; o != outer.end(); ++o, ++i) {
        if (i == inner.end() || *i != *o) return false;
    }
    return true;
}

// The rvt.ini of a folder, matched without regard to case as the launcher does.
fs::path DescriptorIn(const fs::path& dir) {
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
        std::string name = e.path().filename().string();
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        if (name == kDescriptorFileName) return e.path();
    }
    return {};
}

fs::path CheckedSource(const std::string& source) {
    std::error_code ec;
    const fs::path dir = fs::canonical(source, ec);
    if (ec || !fs::is_directory(dir)) Fail("SOURCE " + source + " is not a folder");
    if (DescriptorIn(dir).empty()) Fail("SOURCE " + source + " holds no rvt.ini, so it is no disc folder");
    return dir;
}

// What `check` reports as stopping a build, as one message.
void RefuseProblems(const std::string& what, const std::vector<Problem>& stops) {
    if (stops.empty()) return;
    std::string text = what + " holds what a disc cannot (rvt-disc check lists it too):";
    constexpr std::size_t kShown = 20;
    for (std::size_t i = 0; i < stops.size() && i < kShown; ++i)
        text += "\n  " + stops[i].file + ": " + stops[i].message;
    if (stops.size() > kShown) text += "\n  ... and " + std::to_string(stops.size() - kShown) + " more";
    Fail(text);
}

void CopyFile(const fs::path& from, const fs::path& to, mode_t mode) {
    std::error_code ec;
    // Never over an existing file: on a folder that ignores letter case two
    // source names may meet, and neither may be lost silently.
    if (!fs::copy_file(from, to, fs::copy_options::none, ec))
        FailErrno("cannot copy " + from.string() + " to", to, ec.value());
    // The copy has the source's permissions; it gets `mode`, less the umask,
    // as a file created with it would.
    static const mode_t umaskBits = [] {
        const mode_t m = ::umask(0);
        ::umask(m);
        return m;
    }();
    fs::permissions(to, fs::perms(mode & ~umaskBits), ec);
    if (ec) FailErrno("cannot write", to, ec.value());
}

// A file's mode on a disc: readable by everyone, executable by everyone
// where anyone may execute it, as on a pressed disc; the owner keeps write
// permission, so that a copy of the disc can be changed and removed again.
mode_t DiscMode(mode_t mode) { return (mode & 0111) ? 0755 : 0644; }

// ---------------------------------------------------------------- folder builds

// What a folder build wrote into OUTPUT, recorded as it goes in
// OUTPUT/.rvt/manifest: "--force" later removes exactly that, and only while
// it is unchanged, even after a build that was killed.
//   + PATH                              about to be written
//   = KIND DEV INODE SIZE MTIME PATH    written (KIND F or D)
constexpr const char* kManifest = ".rvt/manifest";
constexpr const char* kManifestHeader = "rvt-disc manifest 1";

std::string Escaped(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string s;
    for (const unsigned char c : path) {
        if (c <= 0x20 || c == 0x7F || c == '%') {
            s += '%';
            s += hex[c >> 4];
            s += hex[c & 15];
        } else {
            s += char(c);
        }
    }
    return s;
}

bool Unescaped(const std::string& text, std::string& path) {
    path.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            path += text[i];
            continue;
        }
        if (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(text[i + 2])))
            return false;
        path += char(std::stoi(text.substr(i + 1, 2), nullptr, 16));
        i += 2;
    }
    return true;
}

// A manifest path names something inside OUTPUT: relative, no "." or "..".
bool SafeRelative(const std::string& path) {
    if (path.empty() || path[0] == '/') return false;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = path.find('/', start);
        const std::string part = path.substr(start, slash == std::string::npos ? slash : slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string::npos) return true;
        start = slash + 1;
    }
}

struct Recorded {
    char kind = 0;  // 'F', 'D', or 0 when only begun
    std::uint64_t dev = 0, ino = 0, size = 0;
    std::int64_t mtime = 0;
};

std::int64_t MtimeNs(const struct stat& st) { return std::int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec; }

class Manifest {
public:
    // Starts the record in `out` (an empty folder): makes .rvt and the manifest.
    explicit Manifest(const fs::path& out) : out_(out) {
        MakeFolder(".rvt");
        fd_ = ::open((out_ / kManifest).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd_ < 0) {
            const int err = errno;
            Rollback();
            FailErrno("cannot write", out_ / kManifest, err);
        }
        Append(std::string(kManifestHeader) + "\n");
        Append("+ .rvt\n");
        Done(".rvt");
    }
    ~Manifest() {
        if (fd_ >= 0) ::close(fd_);
    }
    Manifest(const Manifest&) = delete;
    Manifest& operator=(const Manifest&) = delete;

    bool Made(const std::string& rel) const { return made_.count(rel) > 0; }

    void MakeFolder(const std::string& rel) {
        StopSignals::ThrowIfStopped();
        if (fd_ >= 0) Append("+ " + Escaped(rel) + "\n");
        if (::mkdir((out_ / rel).c_str(), 0755) != 0) FailErrno("cannot make folder", out_ / rel, errno);
        written_.push_back(rel);
        made_.insert(rel);
        if (fd_ >= 0) Done(rel);
    }

    void Copy(const fs::path& from, const std::string& rel, mode_t mode) {
        StopSignals::ThrowIfStopped();
        Append("+ " + Escaped(rel) + "\n");
        written_.push_back(rel);
        CopyFile(from, out_ / rel, mode);
        StopSignals::ThrowIfStopped();
        Done(rel);
    }

    void Write(const std::string& rel, const std::string& bytes) {
        StopSignals::ThrowIfStopped();
        Append("+ " + Escaped(rel) + "\n");
        written_.push_back(rel);
        const int fd = ::open((out_ / rel).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) FailErrno("cannot write", out_ / rel, errno);
        for (std::size_t done = 0; done < bytes.size();) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0 && !(n < 0 && errno == EINTR)) {
                const int err = n < 0 ? errno : EIO;
                ::close(fd);
                FailErrno("cannot write", out_ / rel, err);
            }
            if (n > 0) done += std::size_t(n);
        }
        if (::close(fd) != 0) FailErrno("cannot write", out_ / rel, errno);
        Done(rel);
    }

    void Finish() {
        if (::close(fd_) != 0) {
            fd_ = -1;
            FailErrno("cannot write", out_ / kManifest, errno);
        }
        fd_ = -1;
    }

    // Removes what this build wrote, the record last.
    void Rollback() noexcept {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        ::unlink((out_ / kManifest).c_str());
        for (auto it = written_.rbegin(); it != written_.rend(); ++it) {
            const fs::path p = out_ / *it;
            if (made_.count(*it))
                ::rmdir(p.c_str());
            else
                ::unlink(p.c_str());
        }
        written_.clear();
    }

private:
    void Append(const std::string& line) {
        for (std::size_t done = 0; done < line.size();) {
            const ssize_t n = ::write(fd_, line.data() + done, line.size() - done);
            if (n < 0 && errno == EINTR) {
                StopSignals::ThrowIfStopped();
                continue;
            }
            if (n <= 0) FailErrno("cannot write", out_ / kManifest, n < 0 ? errno : EIO);
            done += std::size_t(n);
        }
    }

    void Done(const std::string& rel) {
        struct stat st {};
        if (::lstat((out_ / rel).c_str(), &st) != 0) FailErrno("cannot read", out_ / rel, errno);
        Append(std::string("= ") + (S_ISDIR(st.st_mode) ? "D" : "F") + " " + std::to_string(st.st_dev) + " " +
               std::to_string(st.st_ino) + " " + std::to_string(st.st_size) + " " + std::to_string(MtimeNs(st)) +
               " " + Escaped(rel) + "\n");
    }

    fs::path out_;
    int fd_ = -1;
    std::vector<std::string> written_;
    std::set<std::string> made_;
};

// Reads the manifest of an earlier build in `out`; false when there is none
// or it is damaged.
bool ReadManifest(const fs::path& out, std::map<std::string, Recorded>& recorded) {
    struct stat st {};
    if (::lstat((out / kManifest).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    std::ifstream in(out / kManifest, std::ios::binary);
    std::string line;
    if (!std::getline(in, line) || line != kManifestHeader) return false;
    while (std::getline(in, line)) {
        std::string path;
        if (line.rfind("+ ", 0) == 0) {
            if (!Unescaped(line.substr(2), path) || !SafeRelative(path)) return false;
            recorded.emplace(path, Recorded{});
            continue;
        }
        std::istringstream fields(line);
        std::string mark, kind, escaped;
        Recorded r;
        if (!(fields >> mark >> kind >> r.dev >> r.ino >> r.size >> r.mtime >> escaped) || mark != "=" ||
            (kind != "F" && kind != "D") || !Unescaped(escaped, path) || !SafeRelative(path))
            return false;
        r.kind = kind[0];
        recorded[path] = r;
    }
    return true;
}

// Empties `out` of the disc an earlier build wrote there, after making sure
// that everything in it is what that build wrote, unchanged. Anything else
// in it, and anything changed since, stops the build before a file is removed.
void RemoveEarlierBuild(const fs::path& out, const std::string& output) {
    std::map<std::string, Recorded> recorded;
    if (!ReadManifest(out, recorded))
        Fail("OUTPUT " + output +
             " holds no disc; --force only replaces a disc built there before (one with the record " + kManifest +
             " that rvt-disc keeps of what it wrote)");
    std::vector<std::string> foreign;
    std::vector<std::pair<std::string, bool>> found;  // path, is a folder
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(out, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const std::string rel = it->path().lexically_relative(out).string();
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) != 0) FailErrno("cannot read", it->path(), errno);
        if (rel == kManifest) continue;
        const auto r = recorded.find(rel);
        bool ours = false;
        if (r != recorded.end()) {
            const Recorded& rec = r->second;
            if (rec.kind == 0)  // begun by a build that was killed: a file or folder it made
                ours = S_ISREG(st.st_mode) || S_ISDIR(st.st_mode);
            else if (rec.kind == 'D')
                ours = S_ISDIR(st.st_mode) && rec.dev == st.st_dev && rec.ino == st.st_ino;
            else
                ours = S_ISREG(st.st_mode) && rec.dev == st.st_dev && rec.ino == st.st_ino &&
                       rec.size == std::uint64_t(st.st_size) && rec.mtime == MtimeNs(st);
        }
        if (!ours) {
            foreign.push_back(rel);
            if (S_ISDIR(st.st_mode)) it.disable_recursion_pending();
        }
        found.emplace_back(rel, S_ISDIR(st.st_mode));
    }
    if (ec) FailErrno("cannot read folder", out, ec.value());
    if (!foreign.empty()) {
        std::string list;
        for (std::size_t i = 0; i < foreign.size() && i < 10; ++i) list += "\n  " + foreign[i];
        if (foreign.size() > 10) list += "\n  ... and " + std::to_string(foreign.size() - 10) + " more";
        Fail("OUTPUT " + output +
             " holds files that the disc built there before did not write, or that changed since; --force "
             "removes nothing of them, so nothing was removed:" +
             list);
    }
    // Files, then folders, deepest first; the record last.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [rel, folder] : found)
        if (!folder && ::unlink((out / rel).c_str()) != 0) FailErrno("cannot remove", out / rel, errno);
    ::unlink((out / kManifest).c_str());
    for (const auto& [rel, folder] : found)
        if (folder && ::rmdir((out / rel).c_str()) != 0) FailErrno("cannot remove", out / rel, errno);
}

// Copies the entries of a scanned tree into the disc folder; links are
// resolved (their file, or their folder's contents, copied in their place).
class TreeCopy {
public:
    TreeCopy(const fs::path& from, const DiscTree& tree, Manifest& manifest)
        : from_(from), tree_(tree), manifest_(manifest) {
        for (std::size_t i = 0; i < tree.entries.size(); ++i) {
            const std::string& p = tree.entries[i].path;
            const auto slash = p.rfind('/');
            children_[slash == std::string::npos ? std::string() : p.substr(0, slash)].push_back(i);
        }
    }

    void Run() {
        std::vector<std::string> around{""};
        Folder("", "", around);
    }

private:
    void Folder(const std::string& from, const std::string& to, std::vector<std::string>& around) {
        const auto c = children_.find(from);
        if (c == children_.end()) return;
        for (const std::size_t i : c->second) {
            const TreeEntry& e = tree_.entries[i];
            const std::string name = e.path.substr(e.path.rfind('/') + 1);
            const std::string dest = to.empty() ? name : to + "/" + name;
            if (e.kind == TreeEntry::Kind::File) {
                manifest_.Copy(from_ / e.path, dest, DiscMode(e.mode));
                continue;
            }
            const std::string contents = e.kind == TreeEntry::Kind::Folder ? e.path : e.target;
            if (e.kind == TreeEntry::Kind::Link && !e.targetIsFolder) {
                struct stat st {};
                if (::stat((from_ / e.target).c_str(), &st) != 0) FailErrno("cannot read", from_ / e.target, errno);
                manifest_.Copy(from_ / e.target, dest, DiscMode(st.st_mode));
                continue;
            }
            // The check refuses links to a folder around them; this keeps a
            // folder that changed since from being copied into itself.
            if (std::find(around.begin(), around.end(), contents) != around.end())
                Fail("the folder " + (from_ / e.path).string() + " holds a link to a folder around it");
            if (!manifest_.Made(dest)) manifest_.MakeFolder(dest);
            around.push_back(contents);
            Folder(contents, dest, around);
            around.pop_back();
        }
    }

    const fs::path from_;
    const DiscTree& tree_;
    Manifest& manifest_;
    std::unordered_map<std::string, std::vector<std::size_t>> children_;
};

// ---------------------------------------------------------------- images

// The runtime's list of the files every start reads, relative to .rvt.
std::vector<std::string> StartFiles(const fs::path& runtime) {
    std::vector<std::string> files;
    std::ifstream list(runtime / ".rvt/start-files");
    std::string line;
    while (std::getline(list, line))
        if (!line.empty() && line.find("..") == std::string::npos) files.push_back(line);
    return files;
}

// The picture fields a start reads ahead, without the rest of the
// descriptor (its title may be larger than the memory).
TMovieDescriptor DescriptorOf(const fs::path& descriptor) {
    TMovieDescriptor d;
    try {
        TextReader file = TextReader::OpenForReading(descriptor.string());
        LoadMovieDescriptorFields(d, file, {&TMovieDescriptor::Thumbnail, &TMovieDescriptor::FrontCover});
    } catch (const EInOutError&) {
        // Whatever was read before counts.
    }
    return d;
}

// What the launcher reads of the disc's own files before its window shows,
// in that order, as paths in the image: the descriptor, the thumbnail and
// the front cover (read ahead while the windows are built).
std::vector<std::string> DiscStartFiles(const fs::path& src) {
    const fs::path descriptor = DescriptorIn(src);
    if (descriptor.empty()) return {};
    std::vector<std::string> files{"/" + descriptor.filename().string()};
    const TMovieDescriptor d = DescriptorOf(descriptor);
    for (std::string path : {d.Thumbnail, d.FrontCover}) {
        std::replace(path.begin(), path.end(), '\\', '/');
        std::error_code ec;
        if (path.empty() || path[0] == '/' || path.find("..") != std::string::npos ||
            !fs::is_regular_file(src / path, ec))
            continue;
        files.push_back("/" + fs::path(path).lexically_normal().string());
    }
    return files;
}

// The runtime's list of what a start reads, with the disc's own start files
// added (from the disc's root, with a leading slash): the start program
// reads them all in the order the image holds them.
constexpr const char* kStartList = ".rvt/start-files";

std::string StartList(const fs::path& runtime, const fs::path& src) {
    std::string list;
    for (const std::string& file : StartFiles(runtime)) list += file + "\n";
    for (const std::string& file : DiscStartFiles(src)) list += file + "\n";
    return list;
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    out.close();
    if (!out) Fail("cannot write " + path.string());
}

// The runtime as a disc gets it: all but its list of start files, which each
// disc gets with its own files added.
DiscTree RuntimeTree(const fs::path& rt, const std::string& runtime) {
    ScanOptions wholeRuntime;
    wholeRuntime.skipOurNames = false;
    DiscTree tree = ScanTree(rt.string(), wholeRuntime);
    RefuseProblems("the runtime " + runtime, tree.stops);
    std::erase_if(tree.entries, [](const TreeEntry& e) { return e.path == kStartList; });
    return tree;
}

// One word of xorriso's quoted input. Every byte but the plainest is given
// as an octal code, so no name can end the word or start another command.
std::string Word(const std::string& bytes) {
    std::string w = "\"";
    for (const unsigned char c : bytes) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '_' || c == '-') {
            w += char(c);
        } else {
            char code[5];
            std::snprintf(code, sizeof code, "\\%03o", c);
            w += code;
        }
    }
    return w + "\"";
}

// The commands that put a scanned tree into the image: each folder, file and
// link on its own, in order, so that xorriso does no work per file that
// grows with the folder (its own tree walks with -chmod_r and the like look
// every file up again). Owner and group come from -uid and -gid.
void AddTree(std::string& commands, const fs::path& from, const DiscTree& tree) {
    for (const TreeEntry& e : tree.entries) {
        const std::string iso = "/" + e.path;
        if (e.kind == TreeEntry::Kind::Link) {
            // Relative to the link's folder, so that it works wherever the
            // disc is mounted.
            const fs::path folder = fs::path(e.path).parent_path();
            const fs::path text = folder.empty() ? fs::path(e.target) : fs::path(e.target).lexically_relative(folder);
            commands += "-lns " + Word(text.empty() ? std::string(".") : text.string()) + " " + Word(iso) + "\n";
            continue;
        }
        commands += "-map_single " + Word((from / e.path).string()) + " " + Word(iso) + "\n";
        const mode_t mode = e.kind == TreeEntry::Kind::Folder ? 0755 : DiscMode(e.mode);
        if (e.mode != mode) {
            char octal[8];
            std::snprintf(octal, sizeof octal, "0%o", unsigned(mode));
            commands += std::string("-chmod ") + octal + " " + Word(iso) + "\n";
        }
    }
}

// Gives the image's Joliet volume descriptors the label `label` (UTF-8):
// xorriso gives Joliet the ISO 9660 volume id, which has lost the title's
// own letters. The label field holds 16 UCS-2 characters, big-endian,
// padded with blanks.
void SetJolietLabel(const std::string& image, const std::string& label) {
    const int fd = ::open(image.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) FailErrno("cannot label", image, errno);
    const QString text = QString::fromUtf8(label.data(), qsizetype(label.size()));
    unsigned char field[32];
    for (int i = 0; i < 16; ++i) {
        const char16_t c = i < text.size() ? text[i].unicode() : u' ';
        field[2 * i] = static_cast<unsigned char>(c >> 8);
        field[2 * i + 1] = static_cast<unsigned char>(c & 0xFF);
    }
    // The volume descriptors follow each other from sector 16 up to the
    // set's terminator (type 255).
    for (off_t sector = 16; sector < 16 + 64; ++sector) {
        unsigned char d[2048];
        if (::pread(fd, d, sizeof d, sector * 2048) != ssize_t(sizeof d) || std::memcmp(d + 1, "CD001", 5) != 0) break;
        if (d[0] == 255) break;
        const bool joliet = d[0] == 2 && d[88] == '%' && d[89] == '/' && (d[90] == '@' || d[90] == 'C' || d[90] == 'E');
        if (!joliet) continue;
        if (::pwrite(fd, field, sizeof field, sector * 2048 + 40) != ssize_t(sizeof field)) {
            const int err = errno;
            ::close(fd);
            FailErrno("cannot label", image, err);
        }
    }
    if (::close(fd) != 0) FailErrno("cannot label", image, errno);
}

mode_t Umask() {
    const mode_t m = ::umask(0);
    ::umask(m);
    return m;
}

}  // namespace

EBuildInterrupted::EBuildInterrupted(int signal)
    : EBuildFailed(std::string("stopped by ") + (::strsignal(signal) ? ::strsignal(signal) : "a signal") +
                   "; nothing of the build is left"),
      signal_(signal) {}

bool IsRuntime(const std::string& dir) {
    std::error_code ec;
    const fs::path d(dir);
    return !dir.empty() && fs::is_regular_file(d / "RVTLauncher", ec) && fs::is_regular_file(d / "autorun.sh", ec) &&
           fs::is_regular_file(d / ".rvt/start.pack", ec);
}

std::vector<std::string> RuntimeCandidates(const std::string& programDir, const std::string& installedRelative) {
    return {(fs::path(programDir) / "../lib/rvt/disc-runtime").lexically_normal().string(),
            (fs::path(programDir) / installedRelative).lexically_normal().string()};
}

std::string FindRuntime(const std::string& explicitDir, const std::vector<std::string>& candidates) {
    if (!explicitDir.empty()) {
        if (!IsRuntime(explicitDir))
            Fail(explicitDir + " holds no launcher runtime (RVTLauncher, autorun.sh and .rvt)");
        return explicitDir;
    }
    for (const std::string& c : candidates)
        if (IsRuntime(c)) return c;
    std::string where;
    for (const std::string& c : candidates) where += "\n  " + c;
    Fail("the launcher runtime is not installed; looked in:" + where);
}

void BuildFolder(const std::string& source, const std::string& output, const std::string& runtime, bool force) {
    const fs::path src = CheckedSource(source);
    const fs::path rt = fs::canonical(runtime);
    std::error_code ec;
    const fs::path out = fs::weakly_canonical(fs::absolute(output), ec);
    if (ec || out.empty()) Fail("OUTPUT " + output + " is not a usable path");
    if (IsWithin(out, src) || IsWithin(src, out) || IsWithin(out, rt) || IsWithin(rt, out))
        Fail("OUTPUT " + output + " overlaps SOURCE or the runtime; choose a folder outside both");

    const DiscTree tree = ScanTree(src.string());
    RefuseProblems("SOURCE " + source, tree.stops);
    const DiscTree runtimeTree = RuntimeTree(rt, runtime);

    const StopSignals stopSignals;
    // The folders this build makes for OUTPUT itself, outermost first.
    std::vector<fs::path> madeFolders;
    if (fs::exists(fs::symlink_status(out, ec))) {
        if (!fs::is_directory(out, ec)) Fail("OUTPUT " + output + " exists and is not a folder");
        if (!fs::is_empty(out, ec)) {
            if (!force) Fail("OUTPUT " + output + " is not empty (--force replaces a disc built there before)");
            RemoveEarlierBuild(out, output);
        }
    } else {
        for (fs::path p = out; !p.empty() && !fs::exists(fs::symlink_status(p, ec)); p = p.parent_path())
            madeFolders.insert(madeFolders.begin(), p);
        if (!fs::create_directories(out, ec) && ec) FailErrno("cannot make folder", out, ec.value());
    }
    try {
        Manifest manifest(out);
        try {
            TreeCopy(src, tree, manifest).Run();
            TreeCopy(rt, runtimeTree, manifest).Run();
            manifest.Write(kStartList, StartList(rt, src));
            manifest.Finish();
        } catch (...) {
            manifest.Rollback();
            throw;
        }
    } catch (...) {
        for (auto it = madeFolders.rbegin(); it != madeFolders.rend(); ++it) ::rmdir(it->c_str());
        // A copy cut short by a signal fails as an interrupted call.
        StopSignals::ThrowIfStopped();
        throw;
    }
}

ImageBuilt BuildIso(const std::string& source, const std::string& isoFile, const std::string& runtime,
                    const IsoOptions& options) {
    const fs::path src = CheckedSource(source);
    const fs::path rt = fs::canonical(runtime);
    std::error_code ec;
    // Where the image goes, every link on the way resolved.
    const fs::path requested = fs::absolute(isoFile);
    const fs::path folder = fs::canonical(requested.parent_path(), ec);
    if (ec || !fs::is_directory(folder)) Fail("the folder of the image " + isoFile + " does not exist");
    const fs::path iso = folder / requested.filename();
    if (IsWithin(iso, src) || IsWithin(fs::weakly_canonical(iso, ec), src))
        Fail("the image " + isoFile + " would lie inside SOURCE");
    if (fs::exists(fs::symlink_status(iso, ec))) {
        if (!options.force) Fail("the image " + isoFile + " exists (--force replaces it)");
        if (!fs::is_regular_file(iso, ec)) Fail("the image " + isoFile + " is not a file");
    }

    const DiscTree tree = ScanTree(src.string());
    RefuseProblems("SOURCE " + source, tree.stops);
    const DiscTree runtimeTree = RuntimeTree(rt, runtime);

    const StopSignals stopSignals;
    // The disc's list of start files, from a private folder that goes with it.
    const QTemporaryDir scratch;
    if (!scratch.isValid()) Fail("cannot make a temporary folder: " + scratch.errorString().toStdString());
    const fs::path startList = fs::path(scratch.path().toStdString()) / "start-files";
    WriteFile(startList, StartList(rt, src));

    std::string commands;
    AddTree(commands, src, tree);
    AddTree(commands, rt, runtimeTree);
    commands += "-map_single " + Word(startList.string()) + " " + Word(std::string("/") + kStartList) + "\n";
    commands += "-chmod 0644 " + Word(std::string("/") + kStartList) + "\n";
    if (options.zisofs) commands += "-zisofs level=6:block_size=32k\n-set_filter_r --zisofs /.rvt --\n";
    // The files every start reads come first on the disc, one after the
    // other in the order a start reads them: one sweep of the drive instead
    // of a seek per file. Then what the launcher reads of the disc's own
    // files before its window shows.
    int weight = 1'000'000;
    std::vector<std::string> order{"/autorun.sh", "/RVTLauncher", "/.rvt/start-files", "/.rvt/start.pack"};
    for (const std::string& file : StartFiles(rt)) order.push_back("/.rvt/" + file);
    for (const std::string& file : DiscStartFiles(src))
        if (std::none_of(tree.entries.begin(), tree.entries.end(), [&](const TreeEntry& e) { return "/" + e.path == file; }))
            continue;  // a file the disc leaves out
        else
            order.push_back(file);
    for (const std::string& file : order)
        commands += "-find " + Word(file) + " -exec sort_weight " + std::to_string(weight--) + " --\n";

    // A name of our own beside the image, never one the user may hold.
    std::string partial = iso.string() + ".XXXXXX.partial";
    const int fd = ::mkstemps(partial.data(), int(std::strlen(".partial")));
    if (fd < 0) FailErrno("cannot write the image beside", iso, errno);
    ::close(fd);
    const VolumeLabels labels = VolumeLabelsFromDescriptor(DescriptorIn(src).string());
    try {
        XorrisoRun run;
        run.program = options.xorriso;
        run.args = {
            // Ended by a signal, it ends at once.
            "-signal_handling", "sig_dfl", "-no_rc", "-abort_on", "FAILURE", "-return_with", "SORRY", "32",
            "-report_about", options.progress ? "UPDATE" : "SORRY",
            // Paths are data, never patterns, and no link is followed.
            "-disk_pattern", "off", "-iso_rr_pattern", "off", "-follow", "off", "-backslash_codes",
            "in_double_quotes", "-outdev", "stdio:" + partial, "-joliet", "on", "-rockridge", "on",
            // One session from the image's start: a disc written once needs
            // no room for the history of sessions on rewritable media.
            "-compliance", "iso_9660_level=3:no_emul_toc", "-volid", labels.volumeId,
            // Owned by root, as on a pressed disc.
            "-uid", "0", "-gid", "0", "-options_from_file", "/dev/fd/3"};
        if (options.progress) {
            run.args.insert(run.args.end(), {"-pacifier", "interval=0.5"});
            // "xorriso : UPDATE : Writing:   31042s   20.2%   fifo ..."
            run.onLine = [&options](std::string_view line) {
                const std::size_t at = line.find("UPDATE : Writing:");
                if (at == std::string_view::npos) return;
                unsigned long long sectors = 0;
                double percent = 0;
                if (std::sscanf(std::string(line.substr(at)).c_str(), "UPDATE : Writing: %llus %lf%%", &sectors,
                                &percent) == 2)
                    options.progress(sectors * 2048, percent);
            };
        }
        run.args.push_back("-commit");
        run.commands = commands;
        std::string log;
        const int status = RunXorriso(run, log);
        StopSignals::ThrowIfStopped();
        if (status != 0) Fail("xorriso could not write the image:\n" + WithoutProgress(log));
        SetJolietLabel(partial, labels.joliet);
        if (::chmod(partial.c_str(), 0666 & ~Umask()) != 0) FailErrno("cannot write", partial, errno);
        if (::rename(partial.c_str(), iso.c_str()) != 0) FailErrno("cannot put the image in place at", iso, errno);
    } catch (...) {
        ::unlink(partial.c_str());
        StopSignals::ThrowIfStopped();
        throw;
    }
    ImageBuilt built;
    built.path = iso.string();
    built.labels = labels;
    struct stat st {};
    if (::stat(iso.c_str(), &st) == 0) built.bytes = std::uint64_t(st.st_size);
    return built;
}

void CheckSourceFolder(const std::string& source) { CheckedSource(source); }

namespace {

bool IsMediaName(const std::string& name) {
    static const std::set<std::string> kExtensions = {
        // video
        "avi", "mpg", "mpeg", "mp4", "m4v", "mkv", "mov", "wmv", "webm", "ogv", "flv", "ts", "m2ts", "vob", "divx",
        "3gp", "asf",
        // sound
        "mp3", "ogg", "oga", "opus", "wav", "flac", "m4a", "aac", "wma", "ac3",
        // pictures
        "jpg", "jpeg", "gif", "bmp", "tif", "tiff", "png", "webp"};
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    std::string ext = name.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return kExtensions.count(ext) > 0;
}

// A path as the launcher matches it: "/" between names, "." left out,
// letter case ignored (ASCII, as the launcher's folder search does).
std::string MatchKey(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    std::string key = fs::path(path).lexically_normal().string();
    while (key.starts_with("./")) key.erase(0, 2);
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    return key;
}

std::string MegaBytes(std::uint64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", double(bytes) / 1e6);
    return text;
}

}  // namespace

std::vector<std::string> UnnamedMedia(const std::string& source) {
    const fs::path src = CheckedSource(source);
    TMovieDescriptor d;
    try {
        TextReader file = TextReader::OpenForReading(DescriptorIn(src).string());
        LoadMovieDescriptorFields(d, file,
                                  {&TMovieDescriptor::VideoFile, &TMovieDescriptor::FrontCover,
                                   &TMovieDescriptor::BackCover, &TMovieDescriptor::Thumbnail,
                                   &TMovieDescriptor::PlayerPath, &TMovieDescriptor::CodecSetup,
                                   &TMovieDescriptor::DescriptionFile});
    } catch (const EInOutError&) {
        // What was read before counts.
    }
    std::set<std::string> named;
    for (const std::string* field :
         {&d.VideoFile, &d.FrontCover, &d.BackCover, &d.Thumbnail, &d.PlayerPath, &d.CodecSetup, &d.DescriptionFile})
        if (!field->empty()) named.insert(MatchKey(*field));
    std::vector<std::string> unnamed;
    for (const TreeEntry& e : ScanTree(src.string()).entries) {
        const bool file = e.kind == TreeEntry::Kind::File || (e.kind == TreeEntry::Kind::Link && !e.targetIsFolder);
        if (file && IsMediaName(e.path) && !named.count(MatchKey(e.path))) unnamed.push_back(e.path);
    }
    return unnamed;
}

std::string SummaryText(const BuildSummary& s) {
    std::string text = std::string(s.image ? "Image" : "Disc folder") + ": " + s.output + "\n";
    text += "  Size:   " + MegaBytes(s.bytes) + ", " +
            (s.bytes <= kCdBytes    ? "fits a CD (" + MegaBytes(kCdBytes) + ") and a DVD"
             : s.bytes <= kDvdBytes ? "fits a DVD (" + MegaBytes(kDvdBytes) + "), too large for a CD"
                                    : "too large for a DVD (" + MegaBytes(kDvdBytes) + ")") +
            "\n";
    const std::string labels = s.labels.volumeId + " (Joliet, as most systems show it: \"" + s.labels.joliet + "\")";
    text += s.image ? "  Label:  " + labels + "\n" : "  Label:  none in a folder; an image of it gets " + labels + "\n";
    if (s.unnamedMedia.empty()) {
        text += "  Media:  the descriptor names every video, picture and sound file in the folder\n";
    } else {
        text += "  Media the descriptor does not name (they go on the disc, but the launcher never shows them):\n";
        constexpr std::size_t kShown = 10;
        for (std::size_t i = 0; i < s.unnamedMedia.size() && i < kShown; ++i)
            text += "    " + DecodeForDisplay(s.unnamedMedia[i]) + "\n";
        if (s.unnamedMedia.size() > kShown)
            text += "    ... and " + std::to_string(s.unnamedMedia.size() - kShown) + " more\n";
    }
    return text;
}

}  // namespace rvt::disc
