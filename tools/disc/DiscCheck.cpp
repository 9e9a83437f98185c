/*
 * Checks a prepared disc folder the way the launcher will meet it and collects findings as
 * problems or warnings in a CheckReport. It first takes the build's own scan of the tree (stops
 * and changes), checks that the start program and the runtime folder come together, and adds up
 * the size. It then enters the folder with InFolder and runs the launcher's own start-up reading,
 * so the verdicts follow what a viewer would see. Each file the descriptor names goes through
 * Checker::Named, which looks for paths outside the disc, missing files, letter-case mismatches
 * and names Joliet or plain ISO 9660 would change, then checks how pictures decode. ReportText and
 * ReportJson render the finished report.
 */
#include "disc/DiscCheck.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <set>
#include <utility>

#include "descriptor/MovieDescriptor.h"
#include "descriptor/TextCodec.h"
#include "launcher/core/DescriptionText.h"
#include "launcher/core/StartupReading.h"
#include "launcher/core/Texts.h"
#include "platform/Files.h"
#include "platform/Pictures.h"
#include "platform/Translations.h"
#include "disc/DiscNames.h"
#include "disc/DiscTree.h"

namespace fs = std::filesystem;

namespace rvt::disc {

namespace {

// Both names are looked up at the top of the disc folder.
constexpr const char* kRuntimeFolder = ".rvt";
constexpr const char* kStartProgram = "RVTLauncher";

// The current directory for the lifetime of the object: the launcher reads
// every path relative to it.
class InFolder {
public:
    // Changes the process-wide current directory, so every relative path anywhere in the process
    // resolves against dir while the object lives. The constructor throws if dir cannot be
    // entered. The destructor ignores a failure to return.
    explicit InFolder(const std::string& dir) : old_(fs::current_path()) { fs::current_path(dir); }
    ~InFolder() {
        std::error_code ec;
        fs::current_path(old_, ec);
    }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    fs::path old_;
};

// True for a leading slash or backslash, or a colon as the second character, as in "C:\x" or "D:".
bool IsAbsolute(const std::string& stored) {
    if (stored.empty()) return false;
    if (stored[0] == '/' || stored[0] == '\\') return true;
    return stored.size() >= 2 && stored[1] == ':';
}

// Splits on either separator and drops empty parts, keeping "." and "..". For example, "\a//b\"
// gives {"a", "b"}.
std::vector<std::string> Components(const std::string& path) {
    std::vector<std::string> parts;
    std::string cur;
    for (const char c : path) {
        if (c == '/' || c == '\\') {
            if (!cur.empty()) parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) parts.push_back(cur);
    return parts;
}

// True when a relative path climbs out of the folder it starts in.
bool LeavesFolder(const std::string& stored) {
    // "a/../../b" reaches depth -1 at the second ".." and returns true. "a/./b/.." ends at depth 1
    // and returns false.
    int depth = 0;
    for (const std::string& part : Components(stored)) {
        if (part == "..")
            --depth;
        else if (part != ".")
            ++depth;
        if (depth < 0) return true;
    }
    return false;
}

// The stored Windows-style path in local spelling, for the exact-case stat in ExactlyThere.
std::string Spelled(const std::string& stored) {
    std::string s = stored;
    for (char& c : s)
        if (c == '\\') c = '/';
    return s;
}

// An error as the launcher's exception box words it; empty for none.
std::string ErrorText(const std::exception_ptr& error) {
    if (!error) return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return platform::ErrorText(e).toStdString();
    } catch (...) {
        return "unknown error";
    }
}

// An error's own text.
std::string WhatText(const std::exception_ptr& error) {
    if (!error) return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

// Exact spelling only, with no case-insensitive search. A folder or a name that differs in case
// returns false.
bool ExactlyThere(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Two names for the same entry as the launcher looks names up: without
// regard to case.
bool SameName(const std::string& a, const std::string& b) {
    // Equal bytes match at once. Otherwise the decoded display forms are compared
    // case-insensitively through QString.
    if (a == b) return true;
    return QString::fromStdString(DecodeForDisplay(a))
               .compare(QString::fromStdString(DecodeForDisplay(b)), Qt::CaseInsensitive) == 0;
}

std::string WithBackslashes(std::string s) {
    for (char& c : s)
        if (c == '/') c = '\\';
    return s;
}

// A file of the folder that a stored path probably meant.
struct Elsewhere {
    std::string path;  // relative to the folder, "/" between names
    std::string cause;
};

// The file of the folder whose path ends in the most of the stored path's
// last names (the file name at least); of equally good ones the shortest
// path, then the first in byte order.
std::optional<Elsewhere> FindElsewhere(const DiscTree& tree, const std::string& stored) {
    // Counts how many trailing components match, comparing from the end with SameName. An entry
    // whose file name differs scores 0 and is skipped.
    const std::vector<std::string> wanted = Components(stored);
    // A path that is empty or ends in "." or ".." names no file to look for.
    if (wanted.empty() || wanted.back() == "." || wanted.back() == "..") return std::nullopt;
    const TreeEntry* best = nullptr;
    std::size_t bestMatched = 0;
    std::size_t bestParts = 0;
    for (const TreeEntry& e : tree.entries) {
        // Plain files count, and so do links with a target that is not a folder. Folders, links
        // with an empty target and links to folders do not.
        const bool file = e.kind == TreeEntry::Kind::File ||
                          (e.kind == TreeEntry::Kind::Link && !e.target.empty() && !e.targetIsFolder);
        if (!file) continue;
        const std::vector<std::string> parts = Components(e.path);
        std::size_t matched = 0;
        while (matched < parts.size() && matched < wanted.size() &&
               SameName(parts[parts.size() - 1 - matched], wanted[wanted.size() - 1 - matched]))
            ++matched;
        if (matched == 0) continue;
        // Ties on matched components go to fewer components, then to the smaller path in byte
        // order, which makes the choice independent of entry order.
        if (!best || matched > bestMatched ||
            (matched == bestMatched &&
             (parts.size() < bestParts || (parts.size() == bestParts && e.path < best->path)))) {
            best = &e;
            bestMatched = matched;
            bestParts = parts.size();
        }
    }
    if (!best) return std::nullopt;
    // For stored "C:\work\disc\pics\front.jpg" (5 components) and entry "pics/front.jpg",
    // bestMatched is 2, which equals bestParts and is less than 5. Because the stored path is
    // absolute, the cause becomes "full path on the author's machine".
    Elsewhere found{best->path, {}};
    // The whole of the found path ends the stored one: the stored path has
    // folders in front that the disc does not have.
    if (bestMatched == bestParts && bestMatched < wanted.size())
        found.cause = IsAbsolute(stored) ? "stored with its full path on the author's machine"
                                         : "stored relative to the folder IniCreator was started in";
    else
        found.cause =
            bestMatched == 1 ? "a file of that name in another folder" : "the same last folders, in another folder";
    return found;
}

enum class Severity { Problem, Warning };

// What a descriptor field names, and how a finding about it counts.
struct NamedFile {
    // A reference to the checked descriptor field, so a NamedFile must not outlive that string.
    // CheckDisc's d outlives every use.
    const char* field;
    const std::string& stored;
    std::string whenMissing;  // empty: a missing file is no finding
    // Set for a path the launcher may open as a program, so a path outside the disc is not
    // reported.
    bool mayLieOutside = false;
    Severity severity = Severity::Problem;
};

class Checker {
public:
    // Holds references to the report and the tree, both of which must outlive the checker.
    Checker(CheckReport& report, const DiscTree& tree) : report_(report), tree_(tree) {}

    // Findings go to problems or warnings by severity, with the file name decoded for display.
    void Add(const std::string& file, const std::string& message, Severity severity = Severity::Problem) {
        (severity == Severity::Problem ? report_.problems : report_.warnings)
            .push_back({DecodeForDisplay(file), message});
    }

    // A file the descriptor names. Returns true when the launcher finds it.
    bool Named(const NamedFile& n) {
        // Returns false for an empty field, reporting it only when whenMissing is set.
        const std::string field = n.field;
        if (n.stored.empty()) {
            if (!n.whenMissing.empty()) Add(kDescriptorFileName, field + " is empty: " + n.whenMissing, n.severity);
            return false;
        }
        // Existence is tested with platform::FileExists, relative to the current directory
        // InFolder set.
        const bool exists = platform::FileExists(n.stored);
        // The outside-the-disc finding is made even when the file exists here, because it is
        // missing on the viewer's machine. A missing outside path therefore gets this finding and
        // the missing one.
        if (!n.mayLieOutside && (IsAbsolute(n.stored) || LeavesFolder(n.stored)))
            Add(n.stored,
                field + " lies outside the disc: on the viewer's machine it is missing, so " +
                    (n.whenMissing.empty() ? "the launcher does without it" : n.whenMissing) +
                    (exists ? HintElsewhere(n.stored) : std::string()),
                n.severity);
        if (!exists) {
            if (!n.whenMissing.empty())
                Add(n.stored, field + " is missing: " + n.whenMissing + HintElsewhere(n.stored), n.severity);
            return false;
        }
        // An absolute path that exists is not on the disc, so letter case and disc names are not
        // checked for it.
        if (IsAbsolute(n.stored)) return true;
        const std::string resolved = platform::ResolvePath(n.stored);
        // resolved is the spelling platform::ResolvePath gives, which the message shows next to
        // the stored one.
        if (!ExactlyThere(Spelled(n.stored)))
            Add(n.stored,
                field + " is there only as \"" + resolved +
                    "\" (other letter case): the launcher finds it only by searching its folder "
                    "without regard to case",
                n.severity);
        // Names are checked on the resolved spelling, the one the disc will actually carry.
        Names(field.c_str(), n.stored, resolved, n.severity);
        return true;
    }

    // A picture the loader refused, with what the launcher then does.
    void Rejected(const char* field, const std::string& stored, const std::exception_ptr& error,
                  const std::string& whenRejected) {
        // Uses the exception's own text, followed by what the launcher then does.
        Add(stored, std::string(field) + ": " + WhatText(error) + ": " + whenRejected);
    }

    void PartlyDecoded(const char* field, const std::string& stored, const platform::DecodeWarnings& warnings) {
        for (const std::string& w : warnings)
            Add(stored, std::string(field) + " decodes only partly (" + w +
                            "): the launcher shows it with the damaged part made up");
    }

    // A picture loaded now as the launcher's `load` loads it.
    void Loaded(const char* field, const std::string& stored,
                void (*load)(const std::string&, QImage&, platform::DecodeWarnings*), const std::string& whenRejected) {
        // An exception from load becomes a rejection finding. Otherwise each decode warning
        // becomes a finding.
        QImage picture;
        platform::DecodeWarnings warnings;
        try {
            load(stored, picture, &warnings);
        } catch (...) {
            Rejected(field, stored, std::current_exception(), whenRejected);
            return;
        }
        PartlyDecoded(field, stored, warnings);
    }

private:
    // Where the folder has a file the stored path probably meant, and why it
    // was missed.
    std::string HintElsewhere(const std::string& stored) const {
        // Returns empty when no candidate is found, so callers can append the result
        // unconditionally. The suggested descriptor value uses backslashes.
        const std::optional<Elsewhere> found = FindElsewhere(tree_, stored);
        if (!found) return {};
        const std::string shown = DecodeForDisplay(found->path);
        return "; the folder has \"" + shown + "\" (" + found->cause + "; the descriptor should say \"" +
               WithBackslashes(shown) + "\")";
    }

    // The names a disc image stores for the file, checked against Joliet and
    // plain ISO 9660; each name is reported once.
    void Names(const char* field, const std::string& stored, const std::string& resolved, Severity severity) {
        // Walks each prefix of the resolved path, so every folder on the way and the file itself
        // are checked.
        const std::vector<std::string> parts = Components(resolved);
        std::string prefix;
        int folders = 0;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const std::string& name = parts[i];
            // The prefix also covers "." and ".." before they are skipped, so later prefixes still
            // identify distinct folders.
            prefix += (prefix.empty() ? "" : "/") + name;
            if (name == "." || name == "..") continue;
            const bool folder = i + 1 < parts.size();
            if (folder) ++folders;
            // reported_ is shared by all fields, so a folder common to two named files is reported
            // once. Names without findings are recorded too, and are not checked again.
            if (!reported_.insert(prefix).second) continue;
            if (const std::string why = JolietNameProblem(name); !why.empty())
                Add(stored,
                    std::string(field) + ": \"" + name + "\" " + why +
                        ": read through Joliet (as Windows reads discs, or Linux without Rock Ridge) it "
                        "gets another name, and the launcher does not find it",
                    severity);
            if (const std::string why = Iso9660NameProblem(name, folder); !why.empty())
                Add(stored,
                    std::string(field) + ": \"" + name + "\" " + why +
                        ": read as plain ISO 9660 it gets another name, and the launcher does not find it",
                    severity);
        }
        // A folder count at kIso9660MaxDepth or more is reported once per resolved path. The
        // "depth:" key keeps these entries apart from the name prefixes in reported_.
        if (folders >= kIso9660MaxDepth && reported_.insert("depth:" + resolved).second)
            Add(stored,
                std::string(field) + " lies " + std::to_string(folders) +
                    " folders deep: plain ISO 9660 holds at most " + std::to_string(kIso9660MaxDepth - 1) +
                    ", so a system that reads the disc that way "
                    "does not find it",
                severity);
    }

    CheckReport& report_;
    const DiscTree& tree_;
    // The prefixes and depth keys already checked, across every call of Names.
    std::set<std::string> reported_;
};

// Decimal megabytes with one decimal, like MegaBytes in the burn code.
std::string SizeText(std::uint64_t bytes) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f MB", double(bytes) / 1e6);
    return buf;
}

// Both limits are inclusive: a size exactly kCdBytes fits a CD.
std::string FitText(std::uint64_t bytes) {
    if (bytes <= kCdBytes) return "fits a CD";
    if (bytes <= kDvdBytes) return "too large for a CD (" + SizeText(kCdBytes) + "), fits a DVD";
    return "too large for a DVD (" + SizeText(kDvdBytes) + ")";
}

}  // namespace

// Sums the regular files below dir, each rounded up to whole 2048-byte blocks: a 1-byte file
// counts 2048, a 2049-byte file 4096 and an empty file 0. An iteration error ends the walk with
// the total so far, and a file whose size cannot be read is skipped.
std::uint64_t DiscBytes(const std::string& dir) {
    std::uint64_t total = 0;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code sizeError;
        if (it->is_regular_file(sizeError)) {
            const std::uint64_t size = it->file_size(sizeError);
            if (!sizeError) total += (size + 2047) / 2048 * 2048;
        }
    }
    return total;
}

// Everything that needs no descriptor is done before the current directory changes. The launcher's
// reading follows, and the function returns early when the descriptor is missing.
CheckReport CheckDisc(const std::string& dir, std::uint64_t runtimeBytes, std::size_t descriptionCapacity) {
    CheckReport report;
    report.dir = dir;
    // The same rules a build applies: what stops it, and what a reader sees
    // changed.
    const DiscTree tree = ScanTree(dir);
    Checker check(report, tree);
    // A link loop or an unreadable folder answers "no" here; the scan below
    // names it.
    std::error_code ec;
    // One error_code is reused by both tests. A failed test answers false.
    const bool start = fs::exists(fs::path(dir) / kStartProgram, ec);
    report.runtimeOnDisc = fs::is_directory(fs::path(dir) / kRuntimeFolder, ec);
    // The start program and .rvt must both be present or both absent. With both absent, the
    // caller's runtimeBytes is counted instead.
    if (start && !report.runtimeOnDisc)
        check.Add(kStartProgram, "the runtime folder .rvt beside it is missing: the launcher does not start");
    if (report.runtimeOnDisc && !start)
        check.Add(kRuntimeFolder, "RVTLauncher, which starts the runtime, is missing: the launcher does not start");
    for (const Problem& p : tree.stops) check.Add(p.file, p.message);
    for (const Problem& p : tree.changes) check.Add(p.file, p.message);
    std::uint64_t runtimeOnDiscBytes = 0;
    if (report.runtimeOnDisc) {
        // With the runtime on the disc, its real size is measured from the start program,
        // autorun.sh and the .rvt folder, each rounded up to whole blocks.
        for (const char* name : {kStartProgram, "autorun.sh"}) {
            if (fs::is_regular_file(fs::path(dir) / name, ec))
                runtimeOnDiscBytes += (fs::file_size(fs::path(dir) / name, ec) + 2047) / 2048 * 2048;
        }
        runtimeOnDiscBytes += DiscBytes((fs::path(dir) / kRuntimeFolder).string());
    }
    report.bytes = tree.bytes + (report.runtimeOnDisc ? runtimeOnDiscBytes : runtimeBytes);
    // Only a size above kDvdBytes is a problem. A size between the CD and DVD limits shows only in
    // the summary.
    if (report.bytes > kDvdBytes)
        check.Add(dir, SizeText(report.bytes) + " is " + FitText(report.bytes) + ": it does not fit on the disc");

    // From here on, relative descriptor paths resolve against dir. The destructor restores the old
    // directory on both returns.
    const InFolder here(dir);
    // The launcher's own start-up reading decides what the viewer sees; the
    // verdicts below follow from it.
    TMovieDescriptor d;
    platform::DecodeWarnings thumbnailWarnings;
    // Decode warnings are collected separately for the thumbnail and for the front cover, during
    // each reading.
    const launcher::MainWindowStartup startup = launcher::ReadMainWindowStartup(d, &thumbnailWarnings);
    platform::DecodeWarnings frontWarnings;
    const launcher::CoversWindowStartup covers = launcher::ReadCoversWindowStartup(d, &frontWarnings);
    LauncherStart& seen = report.launcher;
    seen.descriptorFound = startup.descriptorFound;
    seen.startError = ErrorText(startup.error);
    seen.movieInfoButton = startup.infoEnabled;
    seen.thumbnail = !startup.thumbnail.isNull();
    seen.coversButton = startup.coversEnabled;
    seen.title = startup.titleSet;
    seen.codecCheck = startup.codecCheckRuns;
    seen.frontCover = !covers.front.isNull();
    seen.frontCoverButton = covers.frontEnabled;
    seen.backCoverButton = covers.backEnabled;
    seen.coversError = ErrorText(covers.error);

    // With no descriptor, no field names a file, so there is nothing more to check.
    if (!startup.descriptorFound) {
        check.Add(kDescriptorFileName, "is missing: the launcher shows \"RvT.INI not found!\" and starts with no "
                                       "title, no thumbnail and the covers button disabled");
        return report;
    }
    if (!ExactlyThere(kDescriptorFileName))
        check.Add(kDescriptorFileName, "is there only as \"" + platform::ResolvePath(kDescriptorFileName) +
                                           "\" (other letter case): the launcher finds it only by searching "
                                           "without regard to case");
    // fieldsRead indexes kDescriptorLines to name the field where reading stopped. Past the end of
    // the table, no position is given.
    if (startup.stoppedAt == launcher::StartupStop::Descriptor) {
        const std::size_t at = std::size_t(startup.fieldsRead);
        const std::string where = at < kDescriptorLines.size() ? std::string(" at ") + kDescriptorLines[at].name : "";
        check.Add(kDescriptorFileName,
                  WhatText(startup.error) + where +
                      ": the launcher shows this error at start, keeps only the fields before it and skips the "
                      "rest of its start-up (no title, thumbnail or codec check)");
    }

    // The thumbnail as start-up loaded it; after a descriptor error start-up
    // never got to it, so it is loaded as start-up would.
    const std::string thumbnailRejected =
        "the launcher shows this error at start and skips the rest of its start-up (the title stays "
        "\"Movie title\", no codec check)";
    // Three cases. If start-up stopped at the thumbnail, its error is reported. If start-up
    // finished, only its decode warnings are reported. If start-up stopped earlier, the thumbnail
    // is loaded now. A missing thumbnail makes Named return false, so no load is tried.
    if (check.Named({"Thumbnail", d.Thumbnail, "the main window shows no thumbnail"})) {
        if (startup.stoppedAt == launcher::StartupStop::Thumbnail)
            check.Rejected("Thumbnail", d.Thumbnail, startup.error, thumbnailRejected);
        else if (startup.stoppedAt == launcher::StartupStop::None)
            check.PartlyDecoded("Thumbnail", d.Thumbnail, thumbnailWarnings);
        else
            check.Loaded("Thumbnail", d.Thumbnail, launcher::LoadThumbnail, thumbnailRejected);
    }

    // A missing cover is a finding only when at least one cover is named. The wording depends on
    // whether start-up enabled the covers button.
    const bool coversNamed = !d.FrontCover.empty() || !d.BackCover.empty();
    const std::string coverMissing =
        startup.coversEnabled ? "the covers window shows no picture for it" : "the covers button is disabled";
    const std::string shownWithError = "the launcher shows this error instead of the picture";
    if (check.Named({"FrontCover", d.FrontCover, coversNamed ? coverMissing : ""})) {
        // The front cover's error comes from the covers reading. The suffix is added when the back
        // button is enabled although the back file is missing.
        if (covers.error)
            check.Rejected("FrontCover", d.FrontCover, covers.error,
                           shownWithError + (covers.backEnabled && !platform::FileExists(d.BackCover)
                                                 ? " (and the Back cover button stays enabled)"
                                                 : ""));
        else
            check.PartlyDecoded("FrontCover", d.FrontCover, frontWarnings);
    }
    // The back cover is loaded by its button, as the covers window loads it.
    if (check.Named({"BackCover", d.BackCover, coversNamed ? coverMissing : ""}))
        check.Loaded("BackCover", d.BackCover, launcher::LoadCover, shownWithError);

    // A play target missing from the descriptor is reported only when more than seven fields were
    // read. When reading stopped earlier, its PlayerKind goes unreported.
    if (const std::optional<launcher::PlayTarget> play = launcher::WhatPlayOpens(d))
        // A player program may be installed on the viewer's machine.
        check.Named({play->field, play->storedPath, std::string("Play shows \"") + play->failureText + "\"",
                     play->as == platform::OpenAs::Program});
    else if (startup.fieldsRead > 7)
        check.Add(kDescriptorFileName, "PlayerKind is " + std::to_string(d.PlayerKind) +
                                           ": Play opens nothing (1 opens the video, 3 the other player)");

    // The codec installer only answers the codec question, which the launcher
    // asks on Linux whatever the disc holds: its findings are warnings.
    const bool editorDefault = d.CodecSetup == FreshEditorDescriptor().CodecSetup;
    check.Named({"CodecSetup", d.CodecSetup,
                 std::string("on a machine without the codec, the codec question and the Install codec button "
                             "show \"") +
                     launcher::kCodecSetupMissingText + "\"" +
                     (editorDefault ? " (this is the editor's default, left unchanged)" : ""),
                 false, Severity::Warning});

    // The movie information window, which its button opens unless disabled.
    if (startup.infoEnabled && !d.DescriptionFile.empty() &&
        check.Named({"DescriptionFile", d.DescriptionFile, "the movie information window shows no description"})) {
        const std::optional<launcher::DescriptionText> description =
            launcher::ReadMovieDescription(d, descriptionCapacity);
        // The description counts as shown only when reading returned non-empty text.
        seen.description = description && !description->text.isEmpty();
        if (description && description->error) {
            seen.descriptionError = ErrorText(description->error);
            check.Add(d.DescriptionFile, "DescriptionFile: " + WhatText(description->error) +
                                             ": the movie information window shows the text only up to there");
        }
    }
    return report;
}

// Lists problems, then warnings, then one summary line. count(1, "problem") gives "1 problem" and
// count(0, "problem") gives "0 problems". The warning part appears only when there are warnings.
std::string ReportText(const CheckReport& report) {
    std::string out;
    for (const Problem& p : report.problems) out += p.file + ": " + p.message + "\n";
    for (const Problem& p : report.warnings) out += p.file + ": warning: " + p.message + "\n";
    const auto count = [](std::size_t n, const char* what) {
        return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
    };
    out += report.dir + ": " + count(report.problems.size(), "problem") +
           (report.warnings.empty() ? "" : ", " + count(report.warnings.size(), "warning")) + "; " +
           SizeText(report.bytes) + (report.runtimeOnDisc ? "" : " with the launcher's runtime") + ", " +
           FitText(report.bytes) + "\n";
    return out;
}

// Builds one compact JSON line with a trailing newline. bytes is written as a double, and fitsCd
// and fitsDvd use the same inclusive limits as FitText.
std::string ReportJson(const CheckReport& report) {
    QJsonArray problems;
    for (const Problem& p : report.problems)
        problems.append(
            QJsonObject{{"file", QString::fromStdString(p.file)}, {"problem", QString::fromStdString(p.message)}});
    QJsonArray warnings;
    for (const Problem& p : report.warnings)
        warnings.append(
            QJsonObject{{"file", QString::fromStdString(p.file)}, {"warning", QString::fromStdString(p.message)}});
    const LauncherStart& seen = report.launcher;
    const QJsonObject launcher{
        {"descriptorFound", seen.descriptorFound},
        {"startError", QString::fromStdString(seen.startError)},
        {"movieInfoButton", seen.movieInfoButton},
        {"thumbnail", seen.thumbnail},
        {"coversButton", seen.coversButton},
        {"title", seen.title},
        {"codecCheck", seen.codecCheck},
        {"frontCover", seen.frontCover},
        {"frontCoverButton", seen.frontCoverButton},
        {"backCoverButton", seen.backCoverButton},
        {"coversError", QString::fromStdString(seen.coversError)},
        {"description", seen.description},
        {"descriptionError", QString::fromStdString(seen.descriptionError)},
    };
    const QJsonObject root{
        {"dir", QString::fromStdString(DecodeForDisplay(report.dir))},
        {"launcher", launcher},
        {"problems", problems},
        {"warnings", warnings},
        {"bytes", double(report.bytes)},
        {"runtimeOnDisc", report.runtimeOnDisc},
        {"fitsCd", report.bytes <= kCdBytes},
        {"fitsDvd", report.bytes <= kDvdBytes},
    };
    return QJsonDocument(root).toJson(QJsonDocument::Compact).toStdString() + "\n";
}

}  // namespace rvt::disc
