#pragma once
// The recording fake of the message boxes and file dialogs, for the tests.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "platform/Dialogs.h"

namespace rvt::platform {

// Answers from queues and records everything shown. With an empty queue a box
// answers its default (OK / Yes) and a file dialog is cancelled.
class FakeDialogs : public IDialogs {
public:
    struct Box {
        BoxKind kind;
        QString caption;
        QString text;
        QStringList buttons;
        QWidget* parent;
    };
    struct FileDialog {
        bool save;
        FileDialogOptions options;
    };

    std::vector<Box> boxes;
    std::vector<FileDialog> fileDialogs;
    std::vector<BoxResult> boxAnswers;                // consumed front first
    std::vector<std::optional<QString>> fileAnswers;  // consumed front first
    // Runs while a box is "open", e.g. to fire a timer inside the box's loop.
    std::function<void(const Box&)> onBox;

    BoxResult ShowBox(QWidget* parent, BoxKind kind, const QString& text) override;
    std::optional<QString> OpenFileName(QWidget* parent, const FileDialogOptions& o) override;
    std::optional<QString> SaveFileName(QWidget* parent, const FileDialogOptions& o) override;
};

}  // namespace rvt::platform
