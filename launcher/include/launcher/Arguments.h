#pragma once
// The launcher's command line: RVTLauncher [--help | --version] [DISC].
#include <optional>
#include <string>

namespace rvt::launcher {

// What --help prints.
extern const char* const kUsage;

// Answers --help and --version; meant for before the application object
// exists, so that they need no display. Returns the exit status, or nullopt
// when neither was asked for.
std::optional<int> AnswerHelpAndVersion(int argc, char** argv);

// Once the application object has taken its own options out of argv: makes
// DISC, when given, the working folder, or else `defaultFolder` when there
// is one. Returns nullopt to run on, or the exit status after a wrong
// command line or a folder that cannot be entered (told on standard error
// and, for the folder, in an error box).
std::optional<int> EnterDiscFolder(int argc, char** argv, const std::optional<std::string>& defaultFolder = {});

}  // namespace rvt::launcher
