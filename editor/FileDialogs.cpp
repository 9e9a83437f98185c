/*
 * File dialogs that remember their last choice, and a helper that stores a picked file in an edit
 * field. TFileDialog keeps FileName across calls and seeds each dialog with it. PickInto turns the
 * chosen name into a path relative to the start folder before showing it.
 */
#include "editor/FileDialogs.h"

#include <QFile>
#include <QLineEdit>

#include "editor/Controls.h"
#include "editor/EditorDocument.h"
#include "platform/Dialogs.h"
#include "platform/Services.h"

namespace rvt::editor {

TFileDialog::TFileDialog(Kind k, platform::FileDialogOptions options)
    : kind(k), Options(std::move(options)), FileName(Options.fileName) {}

bool TFileDialog::Execute(QWidget* parent) {
    platform::IDialogs& dialogs = platform::Platform().Dialogs();
    // The last accepted name becomes the dialog's starting name. On cancel, FileName is left
    // unchanged, so the next dialog starts from the previous choice.
    Options.fileName = FileName;
    const auto chosen = kind == Save ? dialogs.SaveFileName(parent, Options) : dialogs.OpenFileName(parent, Options);
    if (!chosen) return false;
    FileName = *chosen;
    return true;
}

void PickInto(TFileDialog& dialog, QLineEdit* target, const std::string& startDir, OutsideRule rule, QWidget* parent) {
    if (!dialog.Execute(parent)) return;
    // The name's own bytes, so that a folder whose name is not UTF-8 is still
    // recognised as the start folder.
    const std::string stored = PickedPath(startDir, LocalName(dialog.FileName), rule);
    ShowText(target, QFile::decodeName(QByteArray::fromStdString(stored)));
}

// Takes the text before the first dot and lowercases all but its first character. For example,
// "EDITOR.EXE" gives "Editor"; a one-character name is returned as it is.
QString DefaultApplicationTitle(const QString& programFileName) {
    QString name = programFileName.section(QLatin1Char('.'), 0, 0);
    if (name.size() > 1) name = name.left(1) + name.mid(1).toLower();
    return name;
}

}  // namespace rvt::editor
