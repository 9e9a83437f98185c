#include "disc/DiscBuild.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <utility>

#include "descriptor/InOutError.h"
#include "descriptor/MovieDescriptor.h"
#include "descriptor/TextFile.h"
#include "disc/DiscNames.h"

namespace fs = std::filesystem;

namespace rvt::disc {

namespace {

// What rvt-disc puts at the root itself; the source's own copies stay out.
const std::set<std::string> kOurNames = {"autorun.sh", "RVTLauncher", ".rvt"};
// Version control bookkeeping is no part of a disc.
const std::set<std::string> kNeverCopied = {".git", ".gitattributes", ".gitignore", ".hg", ".svn"};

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

// Copies the folder `from` into the existing folder `to`. Links are followed
// (discs may hold none); a folder met again below itself is not entered.
void CopyTree(const fs::path& from, const fs::path& to, bool skipOurNames, std::vector<std::pair<dev_t, ino_t>>& path) {
    std::vector<fs::path> entries;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(from, ec)) entries.push_back(e.path());
    if (ec) FailErrno("cannot read folder", from, ec.value());
    std::sort(entries.begin(), entries.end());
    for (const fs::path& entry : entries) {
        const std::string name = entry.filename().string();
        if (kNeverCopied.count(name) || (skipOurNames && kOurNames.count(name))) continue;
        struct stat st {};
        if (::stat(entry.c_str(), &st) != 0) FailErrno("cannot read", entry, errno);
        const fs::path target = to / name;
        if (S_ISDIR(st.st_mode)) {
            const std::pair<dev_t, ino_t> id{st.st_dev, st.st_ino};
            if (std::find(path.begin(), path.end(), id) != path.end())
                Fail("the folder " + entry.string() + " holds a link to a folder around it");
            if (::mkdir(target.c_str(), 0755) != 0) FailErrno("cannot make folder", target, errno);
            path.push_back(id);
            CopyTree(entry, target, false, path);
            path.pop_back();
        } else if (S_ISREG(st.st_mode)) {
            CopyFile(entry, target, (st.st_mode & 0111) ? 0755 : 0644);
        } else {
            Fail(entry.string() + " is neither a file nor a folder");
        }
    }
}

// The runtime's list of the files every start reads, relative to .rvt.
std::vector<std::string> StartFiles(const fs::path& runtime) {
    std::vector<std::string> files;
    std::ifstream list(runtime / ".rvt/start-files");
    std::string line;
    while (std::getline(list, line))
        if (!line.empty() && line.find("..") == std::string::npos) files.push_back(line);
    return files;
}

TMovieDescriptor DescriptorOf(const fs::path& descriptor) {
    TMovieDescriptor d;
    try {
        LoadMovieDescriptor(d, descriptor.string());
    } catch (const EInOutError&) {
        // The title is the first line: whatever was read of it counts.
    }
    return d;
}

std::string TitleOf(const fs::path& descriptor) { return DescriptorOf(descriptor).Title; }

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

}  // namespace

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

    if (fs::exists(out, ec)) {
        if (!fs::is_directory(out, ec)) Fail("OUTPUT " + output + " exists and is not a folder");
        if (!fs::is_empty(out, ec)) {
            if (!force) Fail("OUTPUT " + output + " is not empty (--force replaces a disc built there before)");
            // Only a folder that holds a disc is emptied, never any folder.
            if (DescriptorIn(out).empty() && !fs::exists(out / ".rvt") && !fs::exists(out / "RVTLauncher"))
                Fail("OUTPUT " + output + " holds no disc; --force only replaces a disc built there before");
            for (const fs::directory_entry& e : fs::directory_iterator(out)) {
                fs::remove_all(e.path(), ec);
                if (ec) FailErrno("cannot remove", e.path(), ec.value());
            }
        }
    } else if (!fs::create_directories(out, ec) && ec) {
        FailErrno("cannot make folder", out, ec.value());
    }

    std::vector<std::pair<dev_t, ino_t>> path;
    struct stat st {};
    if (::stat(src.c_str(), &st) == 0) path.emplace_back(st.st_dev, st.st_ino);
    CopyTree(src, out, true, path);
    path.clear();
    CopyTree(rt, out, false, path);
    WriteFile(out / ".rvt/start-files", StartList(rt, src));
}

void BuildIso(const std::string& source, const std::string& isoFile, const std::string& runtime,
              const IsoOptions& options) {
    const fs::path src = CheckedSource(source);
    const fs::path rt = fs::canonical(runtime);
    const fs::path iso = fs::absolute(isoFile);
    std::error_code ec;
    if (fs::exists(iso, ec)) {
        if (!options.force) Fail("the image " + isoFile + " exists (--force replaces it)");
        if (!fs::is_regular_file(iso, ec)) Fail("the image " + isoFile + " is not a file");
    }
    if (IsWithin(iso, src)) Fail("the image " + isoFile + " would lie inside SOURCE");
    const fs::path partial = iso.string() + ".partial";
    fs::remove(partial, ec);
    // The disc's list of start files, from a private folder that goes with it.
    const QTemporaryDir scratch;
    if (!scratch.isValid()) Fail("cannot make a temporary folder: " + scratch.errorString().toStdString());
    const fs::path startList = fs::path(scratch.path().toStdString()) / "start-files";
    WriteFile(startList, StartList(rt, src));

    QStringList args{"-no_rc", "-report_about", "SORRY", "-abort_on", "FAILURE", "-return_with", "SORRY", "32",
                     // Paths are data, never patterns.
                     "-disk_pattern", "off", "-iso_rr_pattern", "off", "-outdev",
                     "stdio:" + QString::fromStdString(partial.string()), "-joliet", "on", "-rockridge", "on",
                     "-compliance", "iso_9660_level=3", "-volid",
                     QString::fromStdString(VolumeIdFromTitle(TitleOf(DescriptorIn(src)))), "-follow", "link"};
    for (const std::string& name : kNeverCopied) args << "-not_leaf" << QString::fromStdString(name);
    args << "-not_paths";
    for (const std::string& name : kOurNames) args << QString::fromStdString((src / name).string());
    args << "--";
    args << "-map" << QString::fromStdString(src.string()) << "/";
    for (const std::string& name : kOurNames)
        args << "-map" << QString::fromStdString((rt / name).string()) << QString::fromStdString("/" + name);
    args << "-map" << QString::fromStdString(startList.string()) << "/.rvt/start-files";
    if (options.zisofs)
        args << "-zisofs"
             << "level=6:block_size=32k"
             << "-set_filter_r"
             << "--zisofs"
             << "/.rvt"
             << "--";
    // The files every start reads come first on the disc, one after the
    // other in the order a start reads them: one sweep of the drive instead
    // of a seek per file. Then what the launcher reads of the disc's own
    // files before its window shows.
    int weight = 1'000'000;
    std::vector<std::string> order{"/autorun.sh", "/RVTLauncher", "/.rvt/start-files", "/.rvt/start.pack"};
    for (const std::string& file : StartFiles(rt)) order.push_back("/.rvt/" + file);
    for (const std::string& file : DiscStartFiles(src)) order.push_back(file);
    for (const std::string& file : order)
        args << "-find" << QString::fromStdString(file) << "-exec"
             << "sort_weight" << QString::number(weight--) << "--";
    // Owned by root and readable by everyone, as on a pressed disc.
    args << "-chown_r"
         << "0"
         << "/"
         << "--"
         << "-chgrp_r"
         << "0"
         << "/"
         << "--"
         << "-chmod_r"
         << "a+r,u+w,go-w"
         << "/"
         << "--"
         << "-find"
         << "/"
         << "-type"
         << "d"
         << "-exec"
         << "chmod"
         << "a+x"
         << "--"
         << "-commit";

    QProcess xorriso;
    xorriso.setProcessChannelMode(QProcess::MergedChannels);
    xorriso.start(QString::fromStdString(options.xorriso), args);
    if (!xorriso.waitForStarted(-1))
        Fail("cannot run xorriso (Debian package xorriso): " + xorriso.errorString().toStdString());
    xorriso.waitForFinished(-1);
    const std::string log = QString::fromLocal8Bit(xorriso.readAll()).toStdString();
    if (xorriso.exitStatus() != QProcess::NormalExit || xorriso.exitCode() != 0) {
        fs::remove(partial, ec);
        Fail("xorriso could not write the image:\n" + log);
    }
    fs::rename(partial, iso, ec);
    if (ec) {
        const int err = ec.value();
        fs::remove(partial, ec);
        FailErrno("cannot put the image in place at", iso, err);
    }
}

}  // namespace rvt::disc
