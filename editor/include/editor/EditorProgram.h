#pragma once
// The editor's three windows, created in the designed order: main, about,
// movie information.
#include "editor/Form1.h"
#include "editor/Form2.h"
#include "editor/Form3.h"

namespace rvt::editor {

struct EditorProgram {
    EditorProgram();

    // Opens `fileName` as the Open command does with a name picked in its
    // dialog: the dialog proposes it next time, Save writes back to it, and a
    // failure is shown in the exception box.
    void OpenFile(const QString& fileName);

    TForm1 form1;
    TForm2 form2{form1};
    TForm3 form3{form1};
};

}  // namespace rvt::editor
