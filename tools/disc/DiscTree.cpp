/*
 * Walks a folder tree that is to go onto a disc and records, for each file, folder and symbolic
 * link under the root, its relative path, mode bits and kind, plus sizes for files, while adding
 * up the sector-rounded bytes the files take. ScanTree makes the root canonical and hands it to a
 * Scanner. The Scanner's Run visits folders depth first in sorted name order: Folder reads one
 * folder, Link resolves each link in it, and Collisions compares that folder's names. Anything a
 * build cannot copy goes to the tree's stops, and names that would merge or be renamed on another
 * system go to its changes. After the walk, FindLoops searches a graph of folders, joined both by
 * holding one another and by links to folders, for links that lead back into themselves.
 */
#include "disc/DiscTree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QString>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>

#include "descriptor/TextCodec.h"
#include "descriptor/SaveTemporary.h"
#include "disc/DiscNames.h"

namespace fs = std::filesystem;

namespace rvt::disc {

namespace {

// Version control bookkeeping is no part of a disc.
const std::set<std::string> kNeverCopied = {".git", ".gitattributes", ".gitignore", ".hg", ".svn"};
// Checked only against names directly under the root, and only when the scan options ask for it;
// kNeverCopied applies at every depth.
const std::set<std::string> kOurNames = {"autorun.sh", "RVTLauncher", ".rvt"};

// The root folder is the empty path, so names directly under it get no leading slash.
std::string Join(const std::string& dir, const std::string& name) { return dir.empty() ? name : dir + "/" + name; }

std::string Quoted(const std::string& bytes) { return "\"" + DecodeForDisplay(bytes) + "\""; }

// Returns the link's own text, as written, for messages; readlink adds no terminating NUL, so the
// string is cut to the byte count it returns, or to empty when it fails.
std::string LinkText(const std::string& full) {
    std::string text(PATH_MAX, '\0');
    const ssize_t n = ::readlink(full.c_str(), text.data(), text.size());
    text.resize(n < 0 ? 0 : std::size_t(n));
    return text;
}

const char* SpecialKind(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO (named pipe)";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "neither a file nor a folder";
}

// The key under which names meet on a system that ignores letter case, as
// the launcher compares them.
std::string CaseKey(const std::string& name) {
    // Names that are not valid UTF-8 are read byte by byte as Latin-1 and lower-cased; valid ones
    // are case-folded, so "Readme" and "README" share a key and meet in Collisions.
    if (!IsValidUtf8(name)) return QString::fromLatin1(name.data(), qsizetype(name.size())).toLower().toStdString();
    return QString::fromUtf8(name.data(), qsizetype(name.size())).toCaseFolded().toStdString();
}

// Holds one scan's state: the canonical root, the tree being filled, and the folder graph that
// FindLoops checks once every folder is read.
class Scanner {
public:
    Scanner(const fs::path& root, const ScanOptions& options, DiscTree& tree)
        : root_(root.string()), options_(options), tree_(tree) {}

    void Run() {
        // A stack of folders still to read, starting at the root; index 0 and the first edges_
        // entry belong to the root, where FindLoops starts.
        std::vector<std::string> folders{""};
        folderIndex_[""] = 0;
        edges_.emplace_back();
        while (!folders.empty()) {
            const std::string dir = folders.back();
            folders.pop_back();
            std::vector<std::string> sub = Folder(dir);
            // Sub-folders go on in reverse so the stack pops them in sorted order: for "a" and "b"
            // it holds "b", "a", so "a" and everything under it are read first.
            folders.insert(folders.end(), sub.rbegin(), sub.rend());
        }
        FindLoops();
    }

private:
    std::string Full(const std::string& rel) const { return rel.empty() ? root_ : root_ + "/" + rel; }

    void Stop(const std::string& rel, const std::string& message) {
        tree_.stops.push_back({rel.empty() ? std::string(".") : rel, message});
    }

    // A path relative to the root is kept only if none of its components is left off the disc and
    // its first component is not one of the launcher's root names when those are skipped; for
    // "x/.git/y" the second component fails.
    bool OnDisc(const std::string& rel) const {
        std::size_t start = 0;
        for (bool first = true;; first = false) {
            const std::size_t slash = rel.find('/', start);
            // When no slash follows, slash is npos and substr takes the rest of the path.
            const std::string name = rel.substr(start, slash == std::string::npos ? slash : slash - start);
            if (LeftOffDisc(name) || (first && options_.skipOurNames && IsOurRootName(name))) return false;
            if (slash == std::string::npos) return true;
            start = slash + 1;
        }
    }

    // Reads one folder; returns its sub-folders.
    std::vector<std::string> Folder(const std::string& dir) {
        std::vector<std::string> names;
        {
            // The handle closes at the end of this block, before the entries are examined one by
            // one.
            const std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(Full(dir).c_str()), ::closedir);
            if (!d) {
                Stop(dir, std::string("cannot be read (") + std::strerror(errno) + "): a build cannot copy it");
                return {};
            }
            // readdir returns null both at the end and on error; clearing errno first is what
            // tells the two apart afterwards.
            errno = 0;
            while (const dirent* e = ::readdir(d.get())) {
                const std::string name = e->d_name;
                if (name == "." || name == "..") continue;
                if (LeftOffDisc(name) || (dir.empty() && options_.skipOurNames && IsOurRootName(name))) continue;
                names.push_back(name);
            }
            if (errno != 0) Stop(dir, std::string("cannot be read (") + std::strerror(errno) + "): a build cannot copy it");
        }
        // Sorting by bytes fixes the order of entries, sub-folders and reports, whatever order the
        // file system lists them in.
        std::sort(names.begin(), names.end());
        std::vector<std::string> folders;
        std::vector<std::pair<std::string, bool>> inJoliet;  // name, is a folder
        for (const std::string& name : names) {
            const std::string rel = Join(dir, name);
            struct stat st {};
            // lstat does not follow links, so a link is seen as a link here and handed to Link.
            if (::lstat(Full(rel).c_str(), &st) != 0) {
                Stop(rel, std::string("cannot be read (") + std::strerror(errno) + "): a build cannot copy it");
                continue;
            }
            TreeEntry e;
            e.path = rel;
            e.mode = st.st_mode & 07777;
            if (S_ISDIR(st.st_mode)) {
                e.kind = TreeEntry::Kind::Folder;
                folders.push_back(rel);
                // Every folder found gets a graph node and a plain edge from its parent with link
                // index -1, even if reading it fails later.
                folderIndex_[rel] = edges_.size();
                edges_.emplace_back();
                edges_[folderIndex_.at(dir)].push_back({rel, -1});
                inJoliet.emplace_back(name, true);
            } else if (S_ISREG(st.st_mode)) {
                // Opening proves the file can be read when a build copies it; O_NOFOLLOW makes the
                // open fail if the entry has become a link since lstat.
                const int fd = ::open(Full(rel).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
                if (fd < 0) {
                    Stop(rel, std::string("cannot be read (") + std::strerror(errno) + "): a build cannot copy it");
                    continue;
                }
                ::close(fd);
                e.kind = TreeEntry::Kind::File;
                e.size = std::uint64_t(st.st_size);
                // Sizes round up to whole 2048-byte sectors: 1 byte counts as 2048, 2049 bytes as
                // 4096, and an empty file as nothing.
                tree_.bytes += (e.size + 2047) / 2048 * 2048;
                inJoliet.emplace_back(name, false);
            } else if (S_ISLNK(st.st_mode)) {
                if (!Link(dir, rel, e)) continue;
            } else {
                Stop(rel, std::string("is ") + SpecialKind(st.st_mode) + ": a disc holds only files, folders and links");
                continue;
            }
            tree_.entries.push_back(std::move(e));
        }
        // Links are absent from inJoliet, so only files and folders are compared by Joliet name,
        // while every listed name is compared by case.
        Collisions(dir, names, inJoliet);
        return folders;
    }

    bool Link(const std::string& dir, const std::string& rel, TreeEntry& e) {
        const std::string text = LinkText(Full(rel));
        // realpath follows every link in the chain, so the target is a canonical path that can be
        // compared with root_, which ScanTree also made canonical.
        const std::unique_ptr<char, void (*)(void*)> resolved(::realpath(Full(rel).c_str(), nullptr), std::free);
        if (!resolved) {
            const int err = errno;
            if (err == ELOOP)
                Stop(rel, "is a link loop (" + Quoted(text) + "): it never reaches a file or folder");
            else if (err == ENOENT || err == ENOTDIR)
                Stop(rel, "links to " + Quoted(text) + ", which does not exist");
            else
                Stop(rel, std::string("cannot be read (") + std::strerror(err) + "): a build cannot copy it");
            return false;
        }
        const std::string target = resolved.get();
        std::string inside;
        // With "/" as the root, root_ + "/" would be "//", so every resolved path is inside and
        // only its leading slash is dropped.
        if (root_ == "/") {
            inside = target.substr(1);
        } else if (target == root_) {
            inside.clear();
        } else if (target.compare(0, root_.size() + 1, root_ + "/") == 0) {
            inside = target.substr(root_.size() + 1);
        } else {
            Stop(rel, "links to " + Quoted(text) + ", which leads out of the folder (to " + Quoted(target) +
                          "): a disc holds only what lies inside it");
            return false;
        }
        // An empty inside means a link to the root itself, which needs no check.
        if (!inside.empty() && !OnDisc(inside)) {
            Stop(rel, "links to " + Quoted(text) + ", which the disc leaves out");
            return false;
        }
        struct stat st {};
        if (::stat(target.c_str(), &st) != 0) {
            Stop(rel, std::string("cannot be read (") + std::strerror(errno) + "): a build cannot copy it");
            return false;
        }
        if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) {
            Stop(rel, "links to " + Quoted(text) + ", which is " + SpecialKind(st.st_mode) +
                          ": a disc holds only files, folders and links");
            return false;
        }
        e.kind = TreeEntry::Kind::Link;
        e.target = inside;
        e.targetIsFolder = S_ISDIR(st.st_mode);
        // The entry index is the one this entry gets when Folder pushes it right after Link
        // returns true; FindLoops relies on that order.
        if (e.targetIsFolder) links_.push_back({dir, tree_.entries.size(), text});
        return true;
    }

    // Names of one folder that meet on the disc: by letter case on a system
    // that ignores it, or as the same Joliet name.
    void Collisions(const std::string& dir, const std::vector<std::string>& names,
                    const std::vector<std::pair<std::string, bool>>& inJoliet) {
        std::unordered_map<std::string, std::string> byCase;
        for (const std::string& name : names) {
            // The first name with a key is kept; each later name with the same key is reported
            // against it.
            const auto [it, fresh] = byCase.emplace(CaseKey(name), name);
            if (!fresh)
                tree_.changes.push_back(
                    {Join(dir, name), Quoted(it->second) + " and " + Quoted(name) +
                                          " differ only in letter case: a system that ignores case (Windows, a FAT "
                                          "stick) keeps only one of them, and the launcher may open either"});
        }
        std::unordered_map<std::string, std::string> byJoliet;
        for (const auto& [name, isFolder] : inJoliet) {
            // JolietName reads the name as UTF-8, so names that are not valid UTF-8 are left out
            // of this check.
            if (!IsValidUtf8(name)) continue;
            const std::string joliet = JolietName(name, isFolder);
            const auto [it, fresh] = byJoliet.emplace(joliet, name);
            if (!fresh)
                tree_.changes.push_back(
                    {Join(dir, name), Quoted(it->second) + " and " + Quoted(name) + " are both " + Quoted(joliet) +
                                          " under Joliet: read through Joliet (as Windows reads discs) one of them "
                                          "gets another name"});
        }
    }

    // A link to a folder that holds the link itself (or leads back to it
    // through other links): a folder build, which resolves links, would copy
    // it into itself without end.
    void FindLoops() {
        // Links to folders become extra edges, labelled by their index in links_, added only now
        // that every folder has a node.
        for (const LinkToFolder& l : links_) {
            const auto target = folderIndex_.find(tree_.entries[l.entry].target);
            if (target == folderIndex_.end()) continue;  // a folder the scan could not read
            edges_[folderIndex_.at(l.dir)].push_back({tree_.entries[l.entry].target, int(&l - links_.data())});
        }
        // An iterative depth-first search: White is unvisited, Grey is on the current path, Black
        // is finished; reaching a Grey folder means the path has closed a loop.
        enum Colour : char { White, Grey, Black };
        std::vector<Colour> colour(edges_.size(), White);
        struct Step {
            std::size_t node;
            std::size_t next = 0;
            int viaLink = -1;
        };
        // Each step remembers its folder, the next edge to follow, and the link, if any, that led
        // into it.
        std::vector<Step> stack{{0}};
        colour[0] = Grey;
        std::set<int> reported;
        while (!stack.empty()) {
            Step& top = stack.back();
            if (top.next == edges_[top.node].size()) {
                colour[top.node] = Black;
                stack.pop_back();
                continue;
            }
            const auto [to, link] = edges_[top.node][top.next++];
            const std::size_t node = folderIndex_.at(to);
            if (colour[node] == White) {
                colour[node] = Grey;
                stack.push_back({node, 0, link});
            } else if (colour[node] == Grey) {
                // The loop closes here; name the last link on it.
                int culprit = link;
                // Walks from the top of the stack down to, but not including, the Grey folder's
                // step, because the link that first led into that folder is not on the loop; if
                // the closing edge is itself a link, that link is named.
                for (auto s = stack.rbegin(); culprit < 0 && s != stack.rend() && s->node != node; ++s)
                    culprit = s->viaLink;
                // Each link is reported at most once, however many loops pass through it.
                if (culprit >= 0 && reported.insert(culprit).second) {
                    const LinkToFolder& l = links_[std::size_t(culprit)];
                    Stop(tree_.entries[l.entry].path,
                         "links to " + Quoted(l.text) +
                             ", a folder that holds this link: a folder build, which copies what links point to, "
                             "would copy it into itself without end");
                }
            }
        }
    }

    // One link to a folder, kept until FindLoops; text is the link's own text, used in the
    // message.
    struct LinkToFolder {
        std::string dir;    // the folder that holds the link
        std::size_t entry;  // its index in tree_.entries
        std::string text;
    };

    const std::string root_;
    const ScanOptions options_;
    DiscTree& tree_;
    // Maps each folder's relative path to its node in edges_ and its slot in FindLoops' colours;
    // the root is "".
    std::unordered_map<std::string, std::size_t> folderIndex_;
    // Per folder: the folders it leads to, by holding them or through a link
    // (the index into links_, or -1).
    std::vector<std::vector<std::pair<std::string, int>>> edges_;
    std::vector<LinkToFolder> links_;
};

}  // namespace

// True for version control names and for names IsSaveTemporary accepts; such names are skipped at
// any depth, and links into them are refused.
bool LeftOffDisc(const std::string& name) { return kNeverCopied.count(name) > 0 || IsSaveTemporary(name); }

bool IsOurRootName(const std::string& name) { return kOurNames.count(name) > 0; }

// fs::canonical resolves links and dots in the root, so resolved link targets can be compared with
// it by prefix; a root that cannot be resolved gives one stop and no entries.
DiscTree ScanTree(const std::string& root, const ScanOptions& options) {
    DiscTree tree;
    std::error_code ec;
    const fs::path dir = fs::canonical(root, ec);
    if (ec) {
        tree.stops.push_back({".", "cannot be read (" + ec.message() + "): a build cannot copy it"});
        return tree;
    }
    Scanner(dir, options, tree).Run();
    return tree;
}

}  // namespace rvt::disc
