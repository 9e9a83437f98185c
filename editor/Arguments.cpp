/*
 * Handles the editor's command line: it answers the help and version options, takes the optional
 * FILE argument and makes it absolute, and moves the process into that file's folder.
 * EnterFileFolder works on the FileArgument that TakeFileArgument returns. The relative path is
 * joined to the start folder before the folder changes, so it still names the same file
 * afterwards.
 */
#include "editor/Arguments.h"

#include <QFile>
#include <cstdio>
#include <cstring>

#include "platform/CommandLine.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Services.h"

namespace rvt::editor {

const char* const kUsage = "Usage: IniCreator [OPTION]... [FILE]\n"
                           "Edit the descriptor (rvt.ini) of a movie disc.\n"
                           "\n"
                           "FILE is a path, or a file:// URI. The editor works as if it had been started\n"
                           "in FILE's folder: the paths its pickers store are relative to that folder.\n"
                           "It opens FILE as its Open command does, so that Save writes back to it.\n"
                           "Without FILE the pickers' paths are relative to the folder the editor was\n"
                           "started in.\n"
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
    // When the platform call asks for an exit, or no path was given, no file is returned and the
    // exit status passes on.
    if (a.exitStatus || !a.path) return {std::nullopt, {}, a.exitStatus};
    std::string local = *a.path;
    // A relative path is joined to the current folder: "disc/rvt.ini" started in "/home/m" gives
    // "/home/m/disc/rvt.ini".
    if (!local.starts_with('/')) {
        std::string folder = platform::CurrentDirectory();
        if (!folder.ends_with('/')) folder += '/';
        local.insert(0, folder);
    }
    // The QString is only the decoded form for display; the local bytes are kept as well, so the
    // exact file is opened.
    return {QFile::decodeName(QByteArray::fromStdString(local)), local, std::nullopt};
}

std::optional<int> EnterFileFolder(const FileArgument& argument) {
    if (!argument.file) return std::nullopt;
    const std::string& file = argument.localFile;
    const std::size_t slash = file.rfind('/');
    // localFile is absolute, so a slash is always found; a slash at position 0 means the file lies
    // in the root, as "/rvt.ini" gives "/".
    const std::string folder = slash == 0 ? "/" : file.substr(0, slash);
    // The working folder itself: the start folder is read from it, and the
    // dialogs open in it.
    const int error = platform::ChangeDirectory(folder);
    // nullopt lets start-up go on; 1 is the exit status once the reason has gone to stderr and to
    // an error box.
    if (error == 0) return std::nullopt;
    const char* reason = std::strerror(error);
    std::fprintf(stderr, "IniCreator: cannot open the folder %s: %s\n", folder.c_str(), reason);
    platform::Platform().Dialogs().ShowBox(
        nullptr, platform::BoxKind::Error,
        QStringLiteral("The folder %1 of the descriptor cannot be opened: %2.")
            .arg(QFile::decodeName(QByteArray::fromStdString(folder)), QString::fromLocal8Bit(reason)));
    return 1;
}

}  // namespace rvt::editor
