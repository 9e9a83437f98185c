// Drives the editor's Open or Save As command on one file, offscreen, with
// the file dialog answered: hostile_editor open|save FILE. Prints every box
// the command showed, one line each, and exits 0 once the command returned.
#include <QApplication>
#include <QPushButton>
#include <cstdio>
#include <cstring>

#include "editor/EditorProgram.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/Services.h"
#include "testsupport/Fakes.h"

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "open") != 0 && std::strcmp(argv[1], "save") != 0)) {
        std::fprintf(stderr, "usage: %s open|save FILE\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    rvt::platform::InitDesktop(app, QStringLiteral("Inicreator"));
    rvt::platform::FakeDialogs dialogs;
    rvt::platform::Platform().dialogs = &dialogs;
    rvt::editor::EditorProgram program;
    dialogs.fileAnswers.push_back(QString::fromLocal8Bit(argv[2]));
    if (std::strcmp(argv[1], "open") == 0)
        program.form1.BitBtn4->click();
    else
        program.form1.BitBtn5->click();
    for (const auto& box : dialogs.boxes) std::printf("box: %s\n", box.text.toLocal8Bit().constData());
    if (dialogs.boxes.empty()) std::printf("no box\n");
    return 0;
}
