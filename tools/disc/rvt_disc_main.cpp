// rvt-disc: makes a disc that starts on any Linux desktop from an author's
// folder, and checks a disc folder before it is burnt.
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "disc/DiscBuild.h"
#include "disc/DiscBurn.h"
#include "disc/DiscCheck.h"

namespace {

// Printed in full after every usage error and alone for --help, so it has to list exactly the
// options Parse accepts for each command.
const char* kUsage = "Usage: rvt-disc build [--force] [--ignore-problems] SOURCE OUTPUT\n"
                     "       rvt-disc build [--force] [--ignore-problems] [--zisofs] SOURCE --iso FILE\n"
                     "                      [--burn[=DEV]] [--speed N]\n"
                     "       rvt-disc check [--json] DIR\n"
                     "       rvt-disc burn [--device DEV] [--speed N] IMAGE\n"
                     "\n"
                     "build writes a disc that starts on any Linux desktop: the files of SOURCE\n"
                     "(rvt.ini and the media it names) unchanged, an autorun.sh, the RVTLauncher\n"
                     "entry and the launcher's runtime in the hidden folder .rvt. SOURCE is only\n"
                     "read; version control files (.git and the like) stay out. It checks SOURCE\n"
                     "first as check does: with problems it prints them and writes nothing. Done,\n"
                     "it says where the disc went, its size, its label and the media files that\n"
                     "rvt.ini does not name.\n"
                     "  OUTPUT      a folder to write the disc into; it must be empty or new\n"
                     "  --iso FILE  write a Rock Ridge and Joliet ISO 9660 image instead, named\n"
                     "              after the movie title (needs xorriso); on a terminal it\n"
                     "              shows how far it is\n"
                     "  --burn[=DEV]  then burn the image as burn does (DEV: /dev/sr0 and the\n"
                     "              like, or stdio:PATH, also as the next argument)\n"
                     "  --force     replace a disc built in OUTPUT before, or an existing FILE\n"
                     "  --ignore-problems  build even when check finds problems\n"
                     "  --zisofs    compress the runtime in the image: less to read from the\n"
                     "              disc, but only systems reading Rock Ridge can start it\n"
                     "  --runtime DIR  take the launcher runtime from DIR\n"
                     "\n"
                     "check reports what the launcher would stumble on in DIR, one line per\n"
                     "problem (\"FILE: what happens\"), one per warning (\"FILE: warning: what\n"
                     "happens\"; they concern the codec installer alone), then a line on the\n"
                     "disc's size; --json gives one JSON object instead.\n"
                     "\n"
                     "burn writes IMAGE to the blank disc in the drive (the one drive there is,\n"
                     "or DEV; xorriso's stdio:PATH writes into a file), then reads the disc back\n"
                     "and compares it with IMAGE. --speed N: N times the medium's base speed.\n"
                     "\n"
                     "Exit status: 0 done (check: no problems, warnings or not), 1 failed\n"
                     "(check: problems found), 2 wrong usage.\n";

// Shows the problem and then the whole usage on stderr, and returns 2, the "wrong usage" status
// the usage text promises, so callers can return its result directly.
int Usage(const std::string& problem) {
    std::fprintf(stderr, "rvt-disc: %s\n%s", problem.c_str(), kUsage);
    return 2;
}

// The folder of the running executable, read from the /proc/self/exe link; when that link cannot
// be read, "." is used, so runtime candidates are then looked up from the working directory.
std::string ProgramDir() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : self.parent_path().string();
}

// Filled by Parse. operands keeps the non-option words in order: exactly one for check and burn,
// and for build SOURCE then OUTPUT, or SOURCE alone when iso is set.
struct Arguments {
    std::string command;
    std::vector<std::string> operands;
    std::string iso;
    std::string runtime;
    std::string device;
    int speed = 0;
    bool force = false;
    bool zisofs = false;
    bool json = false;
    bool ignoreProblems = false;
    bool burn = false;
};

// Lets a bare --burn take the next word as its drive only when that word looks like one, so
// "--burn /dev/sr0" uses it as the drive while "--burn movie" leaves movie as an operand.
bool LooksLikeDrive(const std::string& arg) { return arg.starts_with("/dev/") || arg.starts_with("stdio:"); }

// Returns an empty string, or what is wrong with the command line.
std::string Parse(int argc, char** argv, Arguments& a) {
    // main has already checked that argv[1] is build, check or burn. Each option is accepted only
    // for its own command; one given to another command falls through to "unknown option".
    a.command = argv[1];
    const bool build = a.command == "build";
    const bool burn = a.command == "burn";
    // After "--", every word is an operand, even one that starts with "-".
    bool options = true;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (options && arg == "--") {
            options = false;
        } else if (options && build && arg == "--force") {
            a.force = true;
        } else if (options && build && arg == "--zisofs") {
            a.zisofs = true;
        } else if (options && build && arg == "--ignore-problems") {
            a.ignoreProblems = true;
        } else if (options && build && arg == "--burn") {
            a.burn = true;
            if (i + 1 < argc && LooksLikeDrive(argv[i + 1])) a.device = argv[++i];
        } else if (options && build && arg.starts_with("--burn=")) {
            a.burn = true;
            // Drops the seven characters of "--burn=": "--burn=/dev/sr1" gives /dev/sr1.
            a.device = arg.substr(7);
            if (a.device.empty()) return "--burn= needs a drive";
        } else if (options && build && (arg == "--iso" || arg == "--runtime")) {
            if (i + 1 >= argc) return arg + " needs a value";
            (arg == "--iso" ? a.iso : a.runtime) = argv[++i];
        } else if (options && burn && arg == "--device") {
            // "-" would be xorriso's standard output.
            if (i + 1 >= argc || !*argv[i + 1] || std::strcmp(argv[i + 1], "-") == 0) return arg + " needs a drive";
            // The value is taken as given; empty and "-" were refused just above.
            a.device = argv[++i];
        } else if (options && (build || burn) && arg == "--speed") {
            if (i + 1 >= argc) return arg + " needs a value";
            const std::string n = argv[++i];
            char* end = nullptr;
            // The number is rejected when it is empty, when anything follows the digits ("12x"
            // leaves end at "x"), or when it falls outside 1 to 1000, which also keeps the int
            // conversion below in range.
            const long speed = std::strtol(n.c_str(), &end, 10);
            if (n.empty() || *end || speed < 1 || speed > 1000) return "--speed takes a whole number from 1, not " + n;
            a.speed = int(speed);
        } else if (options && a.command == "check" && arg == "--json") {
            a.json = true;
        } else if (options && arg.size() > 1 && arg[0] == '-') {
            return "unknown option " + arg;
        } else {
            a.operands.push_back(arg);
        }
    }
    // check and burn take exactly one operand; everything after this point applies to build alone.
    if (a.command == "check")
        return a.operands.size() == 1 ? "" : a.operands.empty() ? "missing DIR" : "more than one DIR";
    if (burn) return a.operands.size() == 1 ? "" : a.operands.empty() ? "missing IMAGE" : "more than one IMAGE";
    if (a.operands.empty()) return "missing SOURCE";
    // Without --iso, build needs SOURCE and OUTPUT; with --iso, only SOURCE. Example: "build src
    // out --iso f.iso" has 2 operands where 1 is allowed, so it is "too many operands".
    if (a.iso.empty() && a.operands.size() == 1) return "missing OUTPUT (or --iso FILE)";
    if (a.operands.size() > (a.iso.empty() ? 2u : 1u)) return "too many operands";
    if (a.zisofs && a.iso.empty()) return "--zisofs only applies to --iso";
    if (a.burn && a.iso.empty()) return "--burn only applies to --iso";
    // speed stays 0 unless --speed was given; for build it needs --burn.
    if (a.speed && !a.burn) return "--speed only applies to --burn";
    return "";
}

// One line on a terminal that says how far a long step is; nothing
// elsewhere. Written over itself, and wiped when done.
class Progress {
public:
    // Draws only when stderr is a terminal, so output sent to a file or a pipe gets no
    // carriage-return lines.
    explicit Progress(std::string what) : what_(std::move(what)), shown_(::isatty(STDERR_FILENO) == 1) {}
    ~Progress() { Clear(); }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    bool Shown() const { return shown_; }
    // "\r" returns to the start of the line and "\033[K" erases what is left of it, so a shorter
    // line leaves nothing behind. Example: "rvt-disc: writing the disc:  42% (300 of 700 MB)".
    // snprintf cuts anything longer than 255 characters.
    void Show(const std::string& doing, double percent, std::uint64_t done, std::uint64_t total) {
        if (!shown_) return;
        char line[256];
        std::snprintf(line, sizeof line, "\r%s: %s: %3.0f%% (%.0f of %.0f MB)\033[K", what_.c_str(), doing.c_str(),
                      percent, double(done) / 1e6, double(total) / 1e6);
        std::fputs(line, stderr);
        std::fflush(stderr);
        drawn_ = true;
    }
    // Wipes the line only if something was drawn, so the next output starts on a clean line. The
    // destructor calls this too, so the line is also wiped when an exception leaves the step.
    void Clear() {
        if (!drawn_) return;
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
        drawn_ = false;
    }

private:
    std::string what_;
    bool shown_;
    bool drawn_ = false;
};

// The runtime's size on disc. An explicit folder wins; otherwise the first candidate that holds a
// runtime is used. With none, the result is 0, so no runtime size is counted.
std::uint64_t RuntimeBytes(const std::vector<std::string>& candidates, const std::string& runtime) {
    if (!runtime.empty()) return rvt::disc::DiscBytes(runtime);
    for (const std::string& c : candidates)
        if (rvt::disc::IsRuntime(c)) return rvt::disc::DiscBytes(c);
    return 0;
}

// kind is "warning: " or "", which gives the "FILE: warning: what" and "FILE: what" line forms,
// indented under a heading on stderr.
void PrintLines(const std::vector<rvt::disc::Problem>& problems, const char* kind) {
    for (const rvt::disc::Problem& p : problems)
        std::fprintf(stderr, "  %s%s: %s\n", kind, p.file.c_str(), p.message.c_str());
}

// The callback is installed only when the progress line is drawn. Percent falls back to 0 when
// total is 0, so there is no division by zero. The line is cleared before the result goes to
// stdout, and failures reach main as exceptions.
int Burn(const std::string& image, const Arguments& a) {
    rvt::disc::BurnOptions options;
    options.device = a.device;
    options.speed = a.speed;
    Progress progress("rvt-disc");
    if (progress.Shown())
        options.progress = [&progress](bool writing, std::uint64_t done, std::uint64_t total) {
            // The lambda captures progress by reference, which holds because BurnImage returns
            // before progress is destroyed.
            progress.Show(writing ? "writing the disc" : "reading it back", total ? 100.0 * double(done) / double(total) : 0,
                          done, total);
        };
    const rvt::disc::Burned burned = rvt::disc::BurnImage(image, options);
    progress.Clear();
    std::printf("Burnt %s to %s and read it back: the disc holds the image, %.1f MB.\n", image.c_str(),
                burned.device.c_str(), double(burned.bytes) / 1e6);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // --help and --version count only as the sole argument.
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("rvt-disc %s\n", RVT_VERSION);
        return 0;
    }
    // The command is checked before Parse, which reads argv[1] without checking it.
    if (argc < 2) return Usage("missing command");
    if (std::strcmp(argv[1], "build") != 0 && std::strcmp(argv[1], "check") != 0 && std::strcmp(argv[1], "burn") != 0)
        return Usage(std::string("unknown command ") + argv[1]);
    Arguments a;
    if (const std::string wrong = Parse(argc, argv, a); !wrong.empty()) return Usage(wrong);

    // The picture loader reads icons through Qt's plugins.
    QCoreApplication app(argc, argv);
    // The candidates are worked out once: check sizes the runtime from them, and build gives them
    // to FindRuntime together with any --runtime.
    const std::vector<std::string> candidates = rvt::disc::RuntimeCandidates(ProgramDir(), RVT_DISC_RUNTIME_FROM_BIN);

    if (a.command == "check") {
        const std::string& dir = a.operands[0];
        std::error_code ec;
        // A DIR that is not a folder is a usage error (status 2), not a check failure (status 1).
        if (!std::filesystem::is_directory(dir, ec)) return Usage(dir + " is not a folder");
        const rvt::disc::CheckReport report = rvt::disc::CheckDisc(dir, RuntimeBytes(candidates, {}));
        const std::string out = a.json ? rvt::disc::ReportJson(report) : rvt::disc::ReportText(report);
        std::fwrite(out.data(), 1, out.size(), stdout);
        // Only problems fail a check; warnings leave the status at 0.
        return report.problems.empty() ? 0 : 1;
    }

    // Tells the interrupt handler whether a burn was under way; it is set again just before a
    // build goes on to burn.
    bool burning = a.command == "burn";
    try {
        if (burning) return Burn(a.operands[0], a);

        const std::string& source = a.operands[0];
        // Resolved before the check, so a missing runtime fails with status 1 before any finding
        // is printed, and its folder gives the size the check counts.
        const std::string runtime = rvt::disc::FindRuntime(a.runtime, candidates);
        rvt::disc::CheckSourceFolder(source);
        // What check finds stops a build before it writes anything.
        const rvt::disc::CheckReport report = rvt::disc::CheckDisc(source, RuntimeBytes({}, runtime));
        if (!report.warnings.empty()) {
            std::fprintf(stderr, "rvt-disc: warnings on %s (they do not stop the build):\n", source.c_str());
            PrintLines(report.warnings, "warning: ");
        }
        if (!report.problems.empty()) {
            const std::size_t n = report.problems.size();
            std::fprintf(stderr, "rvt-disc: %s has %zu problem%s (rvt-disc check %s lists them too):\n",
                         source.c_str(), n, n == 1 ? "" : "s", source.c_str());
            PrintLines(report.problems, "");
            if (!a.ignoreProblems) {
                std::fprintf(stderr, "rvt-disc: nothing was built; mend them, or build all the same with "
                                     "--ignore-problems\n");
                return 1;
            }
            std::fprintf(stderr, "rvt-disc: building all the same (--ignore-problems)\n");
        }

        rvt::disc::BuildSummary summary;
        // Taken from the source before the build writes anything; it is reported in the summary.
        summary.unnamedMedia = rvt::disc::UnnamedMedia(source);
        if (a.iso.empty()) {
            rvt::disc::BuildFolder(source, a.operands[1], runtime, a.force);
            // The summary shows the output as an absolute, normalized path. Its size is measured
            // from what was written, and its labels come from the copied rvt.ini.
            summary.output = std::filesystem::absolute(a.operands[1]).lexically_normal().string();
            summary.bytes = rvt::disc::DiscBytes(summary.output);
            summary.labels = rvt::disc::VolumeLabelsFromDescriptor(
                (std::filesystem::path(summary.output) / "rvt.ini").string());
        } else {
            rvt::disc::IsoOptions options;
            options.force = a.force;
            options.zisofs = a.zisofs;
            Progress progress("rvt-disc");
            // The whole as check counts it: steadier than one made from
            // xorriso's rounded percentages.
            const std::uint64_t whole = report.bytes;
            if (progress.Shown())
                options.progress = [&progress, &a, whole](std::uint64_t bytes, double percent) {
                    // The total is kept at least as large as what has been written, so "done of
                    // total MB" never shows done above total; the percent comes from xorriso.
                    progress.Show("writing " + std::filesystem::path(a.iso).filename().string(), percent, bytes,
                                  std::max(whole, bytes));
                };
            const rvt::disc::ImageBuilt built = rvt::disc::BuildIso(source, a.iso, runtime, options);
            progress.Clear();
            summary.image = true;
            summary.output = built.path;
            summary.bytes = built.bytes;
            summary.labels = built.labels;
        }
        const std::string text = rvt::disc::SummaryText(summary);
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fflush(stdout);
        // The summary has already been flushed, so it is shown even when the burn that follows
        // fails.
        if (a.burn) {
            burning = true;
            return Burn(summary.output, a);
        }
    } catch (const rvt::disc::EBuildInterrupted& e) {
        // EBuildInterrupted derives from std::exception through EBuildFailed, so its handler must
        // come before the general one below.
        if (burning)
            std::fprintf(stderr, "rvt-disc: stopped by %s while burning: the disc is not usable\n",
                         ::strsignal(e.Signal()));
        else
            std::fprintf(stderr, "rvt-disc: %s\n", e.what());
        // Ends as the signal would have ended it, so that a shell or a
        // script that stopped it sees that.
        std::signal(e.Signal(), SIG_DFL);
        // With the default action restored, raising the signal usually ends the process here; 128
        // plus the signal is returned only if it does not.
        std::raise(e.Signal());
        return 128 + e.Signal();
    } catch (const std::exception& e) {
        // Covers EBuildFailed and any other error: its message, then status 1.
        std::fprintf(stderr, "rvt-disc: %s\n", e.what());
        return 1;
    }
    return 0;
}
