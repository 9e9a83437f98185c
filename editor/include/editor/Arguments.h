#pragma once
// The editor's command line: IniCreator [--help | --version] [FILE].
#include <QString>
#include <optional>
#include <string>

namespace rvt::editor {

// What --help prints.
extern const char* const kUsage;

// Answers --help and --version; meant for before the application object
// exists, so that they need no display. Returns the exit status, or nullopt
// when neither was asked for.
std::optional<int> AnswerHelpAndVersion(int argc, char** argv);

struct FileArgument {
    std::optional<QString> file;    // FILE as an absolute name, as the open dialog shows it
    std::string localFile;          // the same name in its own bytes (names need not be UTF-8)
    std::optional<int> exitStatus;  // set after a wrong command line
};
// Once the application object has taken its own options out of argv.
FileArgument TakeFileArgument(int argc, char** argv);

}  // namespace rvt::editor
