// IniCreator: the disc author's editor for the movie descriptor.
#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QTimer>
#include <vector>

#include "editor/Arguments.h"
#include "editor/Controls.h"
#include "editor/EditorProgram.h"
#include "editor/FileDialogs.h"
#include "platform/Desktop.h"
#include "platform/DisplayChoice.h"
#include "platform/Services.h"

int main(int argc, char** argv) {
    if (const auto status = rvt::editor::AnswerHelpAndVersion(argc, argv)) return *status;
    std::vector<char*> args(argv, argv + argc);
    if (const auto status = rvt::platform::PrepareDisplay("IniCreator", argc, argv, args,
                                                          rvt::platform::InstalledQtHasPlatform))
        return *status;
    args.push_back(nullptr);
    int count = int(args.size()) - 1;
    QApplication app(count, args.data());
    const rvt::editor::FileArgument argument = rvt::editor::TakeFileArgument(count, args.data());
    if (argument.exitStatus) return *argument.exitStatus;
    rvt::editor::InitEditorResources();
    const auto translations = rvt::editor::InstallEditorTranslations();
    rvt::platform::UseRealServices();
    // No title of its own: the platform's default, from the program's file name.
    rvt::platform::InitDesktop(app,
                               rvt::editor::DefaultApplicationTitle(QFileInfo(app.applicationFilePath()).fileName()));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/editor/IniCreator.png")));

    // Before the main window reads its start folder.
    if (const auto status = rvt::editor::EnterFileFolder(argument)) return *status;

    rvt::editor::EditorProgram program;
    program.form1.show();
    // Once the window is up, so that a failure's box stands over it.
    if (argument.file)
        QTimer::singleShot(0, &program.form1, [&program, &argument] { program.OpenLocalFile(argument.localFile); });
    return app.exec();
}
