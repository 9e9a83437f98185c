#pragma once
// Message boxes and file dialogs. Every box and dialog of both programs goes
// through this interface so tests can answer them and see what was shown;
// QtDialogs is the real one.
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace rvt::platform {

enum class BoxKind {
    Error,         // caption "Error", error icon, "OK"
    Confirmation,  // caption "Confirm", question icon, "&Yes" (default) / "&No" (Escape)
    Plain,         // caption = application title, no icon, "OK"
    Exception,     // caption = application title, stop icon, "OK"
};

enum BoxResult { mrOk = 1, mrYes = 6, mrNo = 7 };

struct FileDialogOptions {
    QString title;
    QString filter;       // design form: "ini|*.ini|all|*.*"
    int filterIndex = 1;  // 1-based, as designed
    QString fileName;     // proposed name
    QString initialDir;
    QString defaultExt;  // added to a name typed without extension
    bool overwritePrompt = false;
    bool hideReadOnly = false;
    bool noReadOnlyReturn = false;  // refuse read-only files
    bool fileMustExist = false;
};

class IDialogs {
public:
    virtual ~IDialogs() = default;
    // Modal; `parent` is a window of the program (or null at start-up).
    virtual BoxResult ShowBox(QWidget* parent, BoxKind kind, const QString& text) = 0;
    // nullopt when cancelled; otherwise the chosen absolute file name.
    virtual std::optional<QString> OpenFileName(QWidget* parent, const FileDialogOptions& o) = 0;
    virtual std::optional<QString> SaveFileName(QWidget* parent, const FileDialogOptions& o) = 0;
};

// The caption of plain messages and of the exception box. InitDesktop sets
// it; until then it is the application name.
QString ApplicationTitle();
void SetApplicationTitle(const QString& title);

// The caption and button texts of a box kind.
QString BoxCaption(BoxKind kind);
QStringList BoxButtons(BoxKind kind);

// The least width of a box whose caption is `caption`: the caption in a
// title bar's face, beside the window manager's icon and buttons.
int MinimumBoxWidth(const QString& caption);

// A design filter ("ini|*.ini|all|*.*") as Qt name filters ("ini (*.ini)",
// "all (*)"); "*.*" means every file, as on the authoring system.
QStringList QtNameFilters(const QString& designFilter);

// The real dialogs: QMessageBox and Qt's own (non-native) QFileDialog.
class QtDialogs : public IDialogs {
public:
    BoxResult ShowBox(QWidget* parent, BoxKind kind, const QString& text) override;
    std::optional<QString> OpenFileName(QWidget* parent, const FileDialogOptions& o) override;
    std::optional<QString> SaveFileName(QWidget* parent, const FileDialogOptions& o) override;
};

}  // namespace rvt::platform
