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

// Makes FILE's folder, when FILE was given, the working folder, so that the
// editor works as if started there. Returns nullopt to run on, or the exit
// status after a folder that cannot be entered (told on standard error and
// in an error box).
std::optional<int> EnterFileFolder(const FileArgument& argument);

}  // namespace rvt::editor
