// IniCreator: the disc author's editor for the movie descriptor.
#include <QApplication>
#include <QFileInfo>
#include <QIcon>

#include "editor/Controls.h"
#include "editor/EditorProgram.h"
#include "editor/FileDialogs.h"
#include "platform/Desktop.h"
#include "platform/Services.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    rvt::editor::InitEditorResources();
    rvt::platform::UseRealServices();
    // No title of its own: the platform's default, from the program's file name.
    rvt::platform::InitDesktop(app, rvt::editor::DefaultApplicationTitle(QFileInfo(app.applicationFilePath()).fileName()));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/editor/IniCreator.png")));

    rvt::editor::EditorProgram program;
    program.form1.show();
    return app.exec();
}
