/*
 * Handles the launcher's command line before any window opens. Help and version are answered by
 * the platform's shared handler using this program's title and usage text. The optional disc
 * argument becomes the process's working folder. Both functions return an exit status when the
 * program should stop at once, and nothing when start-up should go on.
 */
#include "launcher/Arguments.h"

#include <QFile>
#include <cstdio>
#include <cstring>

#include "launcher/LauncherLogic.h"
#include "platform/CommandLine.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Services.h"

namespace rvt::launcher {

const char* const kUsage = "Usage: RVTLauncher [OPTION]... [DISC]\n"
                           "Start the movie disc whose root folder is DISC: read its descriptor rvt.ini,\n"
                           "show the movie's title and thumbnail, and offer to play the movie.\n"
                           "\n"
                           "DISC is a folder, or a file:// URI of one. The launcher works in it exactly\n"
                           "as if it had been started there: it reads rvt.ini from it, resolves the\n"
                           "descriptor's relative paths against it, and the programs it starts run\n"
                           "there too. Without DISC it works in the current folder.\n"
                           "\n"
                           "Options:\n"
                           "  -h, --help     display this help and exit\n"
                           "      --version  output version information and exit\n"
                           "\n"
                           "The options of the Qt toolkit, such as -display DISPLAY, are accepted too.\n";

namespace {

// Both platform helpers receive this one pairing of title and usage text.
const platform::ProgramUsage kProgram{kApplicationTitle, kUsage};

}  // namespace

std::optional<int> AnswerHelpAndVersion(int argc, char** argv) {
    return platform::AnswerHelpAndVersion(argc, argv, kProgram);
}

std::optional<int> EnterDiscFolder(int argc, char** argv, const std::optional<std::string>& defaultFolder) {
    platform::PathArgument disc = platform::TakePathArgument(argc, argv, kProgram);
    // The default is used only when the argument was read without error and none was given; an
    // exit status from the reader always wins.
    if (!disc.exitStatus && !disc.path) disc.path = defaultFolder;
    // Returns the reader's status when it asked to stop, or nullopt when there is neither a path
    // nor a default, so the current folder stays as it is.
    if (disc.exitStatus || !disc.path) return disc.exitStatus;
    // The working folder itself, not a folder the paths are joined to: the
    // player and the codec installer the launcher starts then find themselves
    // in the disc's root, as when the disc starts the launcher.
    const int error = platform::ChangeDirectory(*disc.path);
    // ChangeDirectory returns an errno-style code, zero on success, which strerror turns into the
    // reason shown below.
    if (error == 0) return std::nullopt;
    const char* reason = std::strerror(error);
    // The failure is reported twice, on standard error and in an error box, and start-up then
    // stops with status 1.
    std::fprintf(stderr, "%s: cannot open the disc folder %s: %s\n", kApplicationTitle, disc.path->c_str(), reason);
    platform::Platform().Dialogs().ShowBox(
        nullptr, platform::BoxKind::Error,
        QStringLiteral("The disc folder %1 cannot be opened: %2.")
            .arg(QFile::decodeName(QByteArray::fromStdString(*disc.path)), QString::fromLocal8Bit(reason)));
    return 1;
}

}  // namespace rvt::launcher
