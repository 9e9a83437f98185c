/*
 * Maps paths stored in Windows or mixed form onto files on this system. Backslashes become
 * slashes, and a drive letter becomes the matching dosdevices entry in the Wine prefix. Any
 * component that does not exist as spelled is matched without regard to case, one directory at a
 * time. ResolvePath tries the stored bytes first and then their decoded form, through Spell and
 * WalkCaseInsensitive, and FileExists builds on it. LocalFileName goes the other way, turning a Qt
 * name back into bytes and looking up each component whose bytes could not be decoded.
 */
#include "platform/Files.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "descriptor/TextCodec.h"

namespace rvt::platform {

namespace {

// An empty path counts as absent, so ::stat is never asked about "".
bool Exists(const std::string& p) {
    struct stat st {};
    return !p.empty() && ::stat(p.c_str(), &st) == 0;
}

bool IsDir(const std::string& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A lone "/" is kept so the root never becomes empty; "/home/u//" becomes "/home/u".
std::string StripTrailingSlashes(std::string s) {
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

// HOME wins when set and non-empty; otherwise the password entry of the current user is used, and
// "/" is the last resort.
std::string HomeDirectory() {
    if (const char* h = std::getenv("HOME"); h && *h) return h;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return "/";
}

// Empty pieces from leading, trailing or doubled slashes are dropped: "/a//b/" gives {"a", "b"}.
std::vector<std::string> SplitComponents(const std::string& path) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : path) {
        if (c == '/') {
            if (!cur.empty()) parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) parts.push_back(cur);
    return parts;
}

// An empty base yields the bare name, so a walk from a relative path stays relative.
std::string Join(const std::string& base, const std::string& name) {
    if (base.empty()) return name;
    if (base.back() == '/') return base + name;
    return base + "/" + name;
}

// The entry of `dir` whose name equals `name` without regard to case; the
// first in byte order when several do. Empty when none does.
std::string MatchEntry(const std::string& dir, const std::string& name) {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return {};
    const QString wanted = QString::fromUtf8(name.data(), qsizetype(name.size()));
    std::string best;
    while (const dirent* e = ::readdir(d)) {
        const std::string entry = e->d_name;
        if (entry == "." || entry == "..") continue;
        if (QString::compare(QString::fromUtf8(entry.data(), qsizetype(entry.size())), wanted, Qt::CaseInsensitive) ==
            0) {
            if (best.empty() || entry < best) best = entry;
        }
    }
    ::closedir(d);
    return best;
}

// Walks `parts` below `base`, matching each missing component without regard
// to case. Returns false when some component has no match.
bool WalkCaseInsensitive(std::string base, const std::vector<std::string>& parts, std::string& out) {
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        std::string next = Join(base, part);
        // "." and ".." and components that exist as spelled are taken as they are, without reading
        // the directory.
        if (part == "." || part == ".." || Exists(next)) {
            base = next;
            continue;
        }
        // Only a folder can hold further components.
        if (!base.empty() && !IsDir(base)) return false;
        const std::string match = MatchEntry(base, part);
        if (match.empty()) return false;
        base = Join(base, match);
    }
    out = base;
    // The result is checked once more, because "." and ".." were accepted above without a check.
    return Exists(out);
}

struct Spelled {
    std::string root;                // "/", a drive mapping, or "" (relative)
    std::vector<std::string> parts;  // components below it
    std::string asSpelled;           // the path with "/" separators
};

Spelled Spell(const std::string& bytes) {
    std::string p = bytes;
    std::replace(p.begin(), p.end(), '\\', '/');
    Spelled s;
    // Only an ASCII letter followed by ":" and then nothing or a slash counts as a drive;
    // "D:\Music\a.mp3" gives root <prefix>/dosdevices/d: and parts {"Music", "a.mp3"}.
    const bool drive = p.size() >= 2 && p[1] == ':' && ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z')) &&
                       (p.size() == 2 || p[2] == '/');
    if (drive) {
        const char letter = char(p[0] >= 'A' && p[0] <= 'Z' ? p[0] - 'A' + 'a' : p[0]);
        s.root = WinePrefix();
        s.root.append("/dosdevices/").push_back(letter);
        s.root.push_back(':');
        s.parts = SplitComponents(p.substr(2));
        s.asSpelled = s.root;
        for (const std::string& c : s.parts) s.asSpelled = Join(s.asSpelled, c);
        return s;
    }
    // Without a drive, only a leading slash gives a root; asSpelled keeps the converted text,
    // doubled slashes included.
    if (!p.empty() && p[0] == '/') s.root.assign(1, '/');
    s.parts = SplitComponents(p);
    s.asSpelled = p;
    return s;
}

}  // namespace

std::string ResolvePath(const std::string& stored) {
    if (stored.empty()) return {};
    // No file has a longer name; an enormous descriptor line is not copied
    // and matched piece by piece.
    if (stored.size() >= PATH_MAX) {
        std::string p = stored;
        std::replace(p.begin(), p.end(), '\\', '/');
        return p;
    }
    // Names on this system are UTF-8; a stored text that is not is Windows-1252.
    std::vector<std::string> spellings{stored};
    const std::string display = rvt::DecodeForDisplay(stored);
    if (display != stored) spellings.push_back(display);

    // Each spelling is tried literally first, then walked without regard to case; the first hit
    // wins.
    for (const std::string& bytes : spellings) {
        const Spelled s = Spell(bytes);
        if (Exists(s.asSpelled)) return s.asSpelled;
        if (!s.root.empty() && s.root != "/" && !IsDir(s.root)) continue;  // no such drive in the Wine prefix
        std::string found;
        if (WalkCaseInsensitive(s.root, s.parts, found)) return found;
    }
    // When nothing is found, the decoded spelling is returned with slashes and drive mapping
    // applied, though no such file exists.
    return Spell(display).asSpelled;
}

bool FileExists(const std::string& stored) {
    // Only regular files count: a folder, or a name of PATH_MAX bytes or more, gives false.
    if (stored.empty() || stored.size() >= PATH_MAX) return false;
    const std::string path = ResolvePath(stored);
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A name without U+FFFD is encoded whole. Otherwise each component holding one is looked up in its
// parent directory, for the entry whose decoded name equals it. Two such entries make the name
// ambiguous and give nullopt; none keeps the re-encoded bytes.
std::optional<std::string> LocalFileName(const QString& name) {
    if (!name.contains(QChar::ReplacementCharacter)) return QFile::encodeName(name).toStdString();
    const bool absolute = name.startsWith(QLatin1Char('/'));
    std::string path = absolute ? "/" : "";
    const QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        std::string bytes = QFile::encodeName(part).toStdString();
        if (part.contains(QChar::ReplacementCharacter)) {
            std::vector<std::string> shownSo;
            if (DIR* d = ::opendir(path.empty() ? "." : path.c_str())) {
                while (const dirent* e = ::readdir(d))
                    if (QFile::decodeName(e->d_name) == part) shownSo.emplace_back(e->d_name);
                ::closedir(d);
            }
            if (shownSo.size() > 1) return std::nullopt;
            if (shownSo.size() == 1) bytes = shownSo.front();
        }
        if (!path.empty() && path.back() != '/') path += '/';
        path += bytes;
    }
    return path;
}

std::string WinePrefix() {
    if (const char* p = std::getenv("WINEPREFIX"); p && *p) return StripTrailingSlashes(p);
    // When the home directory is "/", the result is "/.wine", not "//.wine".
    return StripTrailingSlashes(HomeDirectory()) + (HomeDirectory() == "/" ? ".wine" : "/.wine");
}

std::string WindowsDirectory() { return WinePrefix() + "/drive_c/windows"; }

// getcwd fails with ERANGE when the buffer is too small, so the buffer doubles from 4096 until the
// path fits; any other error yields an empty string.
std::string CurrentDirectory() {
    std::vector<char> buf(4096);
    for (;;) {
        if (::getcwd(buf.data(), buf.size())) return buf.data();
        if (errno != ERANGE) return {};
        buf.resize(buf.size() * 2);
    }
}

// Returns 0 on success, otherwise chdir's errno.
int ChangeDirectory(const std::string& path) { return ::chdir(path.c_str()) == 0 ? 0 : errno; }

}  // namespace rvt::platform
