#include "editor/EditorProgram.h"

namespace rvt::editor {

EditorProgram::EditorProgram() {
    form1.Form2 = &form2;
    form1.Form3 = &form3;
    QObject::connect(&form2, &TForm2::Closed, &form1, [this] { form1.setEnabled(true); });
}

}  // namespace rvt::editor
