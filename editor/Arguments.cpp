#include "editor/Arguments.h"

#include <QFile>

#include "platform/CommandLine.h"
#include "platform/Files.h"

namespace rvt::editor {

const char* const kUsage = "Usage: IniCreator [OPTION]... [FILE]\n"
                           "Edit the descriptor (rvt.ini) of a movie disc.\n"
                           "\n"
                           "FILE is a path, or a file:// URI. The editor opens it as its Open command\n"
                           "does, so that Save writes back to it. The paths the editor's pickers store\n"
                           "are relative to the folder the editor was started in.\n"
                           "\n"
                           "Options:\n"
                           "  -h, --help     display this help and exit\n"
                           "      --version  output version information and exit\n"
                           "\n"
                           "The options of the Qt toolkit, such as -display DISPLAY, are accepted too.\n";

namespace {

const platform::ProgramUsage kProgram{"IniCreator", kUsage};

}  // namespace

std::optional<int> AnswerHelpAndVersion(int argc, char** argv) {
    return platform::AnswerHelpAndVersion(argc, argv, kProgram);
}

FileArgument TakeFileArgument(int argc, char** argv) {
    const platform::PathArgument a = platform::TakePathArgument(argc, argv, kProgram);
    if (a.exitStatus || !a.path) return {std::nullopt, {}, a.exitStatus};
    std::string local = *a.path;
    if (!local.starts_with('/')) {
        std::string folder = platform::CurrentDirectory();
        if (!folder.ends_with('/')) folder += '/';
        local.insert(0, folder);
    }
    return {QFile::decodeName(QByteArray::fromStdString(local)), local, std::nullopt};
}

}  // namespace rvt::editor
