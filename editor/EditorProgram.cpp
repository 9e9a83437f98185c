#include "editor/EditorProgram.h"

#include "platform/Guard.h"

namespace rvt::editor {

EditorProgram::EditorProgram() {
    form1.Form2 = &form2;
    form1.Form3 = &form3;
}

void EditorProgram::OpenFile(const QString& fileName) {
    form1.OpenDialog1.FileName = fileName;
    platform::Guarded(&form1, [&] { form1.OpenNamed(fileName); });
}

}  // namespace rvt::editor
