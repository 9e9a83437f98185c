#pragma once
// The editor's open and save dialogs. Each remembers the name last chosen in
// it and proposes it next time; all of them run through the dialogs service.
#include <QString>
#include <string>

#include "editor/PathRule.h"
#include "platform/Dialogs.h"

class QLineEdit;
class QWidget;

namespace rvt::editor {

class TFileDialog {
public:
    enum Kind { Open, Save };
    TFileDialog(Kind kind, platform::FileDialogOptions options);

    // Shows the dialog; false when cancelled. On success FileName holds the
    // chosen absolute name.
    bool Execute(QWidget* parent);

    Kind kind;
    platform::FileDialogOptions Options;
    QString FileName;
};

// Shows `dialog` and puts the picked file into `target`, relative to
// `startDir` where it lies inside it.
void PickInto(TFileDialog& dialog, QLineEdit* target, const std::string& startDir, OutsideRule rule, QWidget* parent);

// The program's title where none is set: the program file's name up to its
// first dot, every character after the first in lower case.
QString DefaultApplicationTitle(const QString& programFileName);

}  // namespace rvt::editor
