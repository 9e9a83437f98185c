#pragma once
// The editor: its document and its three windows, created in the designed
// order: main, about, movie information.
#include <QLocale>
#include <memory>

#include "editor/EditorDocument.h"
#include "editor/Form1.h"
#include "editor/Form2.h"
#include "editor/Form3.h"
#include "platform/Translations.h"

namespace rvt::editor {

// The platform's texts (boxes, buttons, dialogs, error texts) in the language
// of `locale` where we have it; the editor's own texts stay as designed.
std::unique_ptr<platform::TTranslations> InstallEditorTranslations(const QLocale& locale = QLocale());

struct EditorProgram {
    EditorProgram();

    // Opens `fileName` as the Open command does with a name picked in its
    // dialog: the dialog proposes it next time, Save writes back to it, and a
    // failure is shown in the exception box.
    void OpenFile(const QString& fileName);
    // The same for a file named by its own bytes (the command line's FILE).
    void OpenLocalFile(const std::string& file);

    EditorDocument document;
    TForm1 form1{document};
    TForm2 form2;
    TForm3 form3{document};
};

}  // namespace rvt::editor
