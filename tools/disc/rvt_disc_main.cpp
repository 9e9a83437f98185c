// rvt-disc: makes a disc that starts on any Linux desktop from an author's
// folder, and checks a disc folder before it is burnt.
#include <unistd.h>

#include <QCoreApplication>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "disc/DiscBuild.h"
#include "disc/DiscCheck.h"

namespace {

const char* kUsage = "Usage: rvt-disc build [--force] SOURCE OUTPUT\n"
                     "       rvt-disc build [--force] [--zisofs] SOURCE --iso FILE\n"
                     "       rvt-disc check [--json] DIR\n"
                     "\n"
                     "build writes a disc that starts on any Linux desktop: the files of SOURCE\n"
                     "(rvt.ini and the media it names) unchanged, an autorun.sh, the RVTLauncher\n"
                     "entry and the launcher's runtime in the hidden folder .rvt. SOURCE is only\n"
                     "read; version control files (.git and the like) stay out.\n"
                     "  OUTPUT      a folder to write the disc into; it must be empty or new\n"
                     "  --iso FILE  write a Rock Ridge and Joliet ISO 9660 image instead, named\n"
                     "              after the movie title (needs xorriso)\n"
                     "  --force     replace a disc built in OUTPUT before, or an existing FILE\n"
                     "  --zisofs    compress the runtime in the image: less to read from the\n"
                     "              disc, but only systems reading Rock Ridge can start it\n"
                     "  --runtime DIR  take the launcher runtime from DIR\n"
                     "\n"
                     "check reports what the launcher would stumble on in DIR, one line per\n"
                     "problem (\"FILE: what happens\"), one per warning (\"FILE: warning: what\n"
                     "happens\"; they concern the codec installer alone), then a line on the\n"
                     "disc's size; --json gives one JSON object instead.\n"
                     "\n"
                     "Exit status: 0 done (check: no problems, warnings or not), 1 failed\n"
                     "(check: problems found), 2 wrong usage.\n";

int Usage(const std::string& problem) {
    std::fprintf(stderr, "rvt-disc: %s\n%s", problem.c_str(), kUsage);
    return 2;
}

std::string ProgramDir() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : self.parent_path().string();
}

struct Arguments {
    std::string command;
    std::vector<std::string> operands;
    std::string iso;
    std::string runtime;
    bool force = false;
    bool zisofs = false;
    bool json = false;
};

// Returns an empty string, or what is wrong with the command line.
std::string Parse(int argc, char** argv, Arguments& a) {
    a.command = argv[1];
    bool options = true;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool build = a.command == "build";
        if (options && arg == "--") {
            options = false;
        } else if (options && build && arg == "--force") {
            a.force = true;
        } else if (options && build && arg == "--zisofs") {
            a.zisofs = true;
        } else if (options && build && (arg == "--iso" || arg == "--runtime")) {
            if (i + 1 >= argc) return arg + " needs a value";
            (arg == "--iso" ? a.iso : a.runtime) = argv[++i];
        } else if (options && !build && arg == "--json") {
            a.json = true;
        } else if (options && arg.size() > 1 && arg[0] == '-') {
            return "unknown option " + arg;
        } else {
            a.operands.push_back(arg);
        }
    }
    if (a.command == "check")
        return a.operands.size() == 1 ? "" : a.operands.empty() ? "missing DIR" : "more than one DIR";
    if (a.operands.empty()) return "missing SOURCE";
    if (a.iso.empty() && a.operands.size() == 1) return "missing OUTPUT (or --iso FILE)";
    if (a.operands.size() > (a.iso.empty() ? 2u : 1u)) return "too many operands";
    if (a.zisofs && a.iso.empty()) return "--zisofs only applies to --iso";
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("rvt-disc %s\n", RVT_VERSION);
        return 0;
    }
    if (argc < 2) return Usage("missing command");
    if (std::strcmp(argv[1], "build") != 0 && std::strcmp(argv[1], "check") != 0)
        return Usage(std::string("unknown command ") + argv[1]);
    Arguments a;
    if (const std::string wrong = Parse(argc, argv, a); !wrong.empty()) return Usage(wrong);

    // The picture loader reads icons through Qt's plugins.
    QCoreApplication app(argc, argv);
    const std::vector<std::string> candidates = rvt::disc::RuntimeCandidates(ProgramDir(), RVT_DISC_RUNTIME_FROM_BIN);

    if (a.command == "check") {
        const std::string& dir = a.operands[0];
        std::error_code ec;
        if (!std::filesystem::is_directory(dir, ec)) return Usage(dir + " is not a folder");
        std::uint64_t runtimeBytes = 0;
        for (const std::string& c : candidates)
            if (rvt::disc::IsRuntime(c)) {
                runtimeBytes = rvt::disc::DiscBytes(c);
                break;
            }
        const rvt::disc::CheckReport report = rvt::disc::CheckDisc(dir, runtimeBytes);
        const std::string out = a.json ? rvt::disc::ReportJson(report) : rvt::disc::ReportText(report);
        std::fwrite(out.data(), 1, out.size(), stdout);
        return report.problems.empty() ? 0 : 1;
    }

    try {
        const std::string runtime = rvt::disc::FindRuntime(a.runtime, candidates);
        if (a.iso.empty()) {
            rvt::disc::BuildFolder(a.operands[0], a.operands[1], runtime, a.force);
        } else {
            rvt::disc::IsoOptions options;
            options.force = a.force;
            options.zisofs = a.zisofs;
            rvt::disc::BuildIso(a.operands[0], a.iso, runtime, options);
        }
    } catch (const rvt::disc::EBuildInterrupted& e) {
        std::fprintf(stderr, "rvt-disc: %s\n", e.what());
        // Ends as the signal would have ended it, so that a shell or a
        // script that stopped it sees that.
        std::signal(e.Signal(), SIG_DFL);
        std::raise(e.Signal());
        return 128 + e.Signal();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "rvt-disc: %s\n", e.what());
        return 1;
    }
    return 0;
}
