#include "editor/EditorProgram.h"

namespace rvt::editor {

EditorProgram::EditorProgram() {
    form1.Form2 = &form2;
    form1.Form3 = &form3;
}

}  // namespace rvt::editor
