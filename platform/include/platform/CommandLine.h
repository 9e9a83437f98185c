#pragma once
// The command line both programs take: --help, --version and one optional
// path, given as a local path or a file:// URI. Paths stay bytes, as the
// file system spells them.
#include <optional>
#include <string>
#include <vector>

namespace rvt::platform {

struct CommandLine {
    enum Action { Run, ShowHelp, ShowVersion, Fail };
    Action action = Run;
    std::optional<std::string> path;  // the path argument, a URI already made a local path
    std::string problem;              // what is wrong, for Fail
};

// Reads the arguments after the program's name. --help (or -h) and
// --version win over anything else before "--"; after "--" every argument is
// a path. At most one path; an empty one is refused.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The local path a "file:" URI names, with its percent escapes decoded to
// bytes; nullopt when the URI is not a usable local one.
std::optional<std::string> LocalPathFromFileUri(const std::string& uri);

// The project's version, as the build sets it.
const char* ProgramVersion();

struct ProgramUsage {
    const char* program;  // "RVTLauncher"
    const char* usage;    // the text --help prints
};

// Before the application object exists, so that they work without a display:
// answers --help and --version on standard output and returns 0; nullopt
// when neither was asked for.
std::optional<int> AnswerHelpAndVersion(int argc, char** argv, const ProgramUsage& usage);

// After the application object took its own options out of argv: the path
// argument, or an exit status (2) after a message on standard error.
struct PathArgument {
    std::optional<std::string> path;
    std::optional<int> exitStatus;
};
PathArgument TakePathArgument(int argc, char** argv, const ProgramUsage& usage);

}  // namespace rvt::platform
