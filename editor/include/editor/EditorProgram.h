#pragma once
// The editor: its document and its three windows, created in the designed
// order: main, about, movie information.
#include "editor/EditorDocument.h"
#include "editor/Form1.h"
#include "editor/Form2.h"
#include "editor/Form3.h"

namespace rvt::editor {

struct EditorProgram {
    EditorProgram();

    EditorDocument document;
    TForm1 form1{document};
    TForm2 form2;
    TForm3 form3{document};
};

}  // namespace rvt::editor
