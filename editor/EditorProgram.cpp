#include "editor/EditorProgram.h"

#include <QFile>
#include <QWindow>
#include "platform/Guard.h"

namespace rvt::editor {

std::unique_ptr<platform::TTranslations> InstallEditorTranslations(const QLocale& locale) {
    return platform::InstallTranslations({QStringLiteral("platform"), QStringLiteral("editor")}, locale);
}

EditorProgram::EditorProgram() {
    form1.Form2 = &form2;
    form1.Form3 = &form3;
    QObject::connect(&form2, &TForm2::Closed, &form1, [this] { form1.setEnabled(true); });
    // The about and movie information windows belong to the main window: the
    // window manager keeps them above it, so a click on the main window
    // cannot hide them behind it.
    form1.winId();
    for (QWidget* w : {static_cast<QWidget*>(&form2), static_cast<QWidget*>(&form3)}) {
        w->winId();
        w->windowHandle()->setTransientParent(form1.windowHandle());
    }
}

void EditorProgram::OpenFile(const QString& fileName) {
    form1.OpenDialog1.FileName = fileName;
    platform::Guarded(&form1, [&] { form1.OpenNamed(fileName); });
}

void EditorProgram::OpenLocalFile(const std::string& file) {
    form1.OpenDialog1.FileName = QFile::decodeName(QByteArray::fromStdString(file));
    platform::Guarded(&form1, [&] { document.OpenLocal(file); });
}

}  // namespace rvt::editor
