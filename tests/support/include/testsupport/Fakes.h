#pragma once
// Recording fakes of the platform services, for the tests.
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/Services.h"
#include "platform/Shell.h"
#include "platform/X11Windows.h"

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
    std::vector<BoxResult> boxAnswers;                 // consumed front first
    std::vector<std::optional<QString>> fileAnswers;   // consumed front first
    // Runs while a box is "open", e.g. to fire a timer inside the box's loop.
    std::function<void(const Box&)> onBox;

    BoxResult ShowBox(QWidget* parent, BoxKind kind, const QString& text) override;
    std::optional<QString> OpenFileName(QWidget* parent, const FileDialogOptions& o) override;
    std::optional<QString> SaveFileName(QWidget* parent, const FileDialogOptions& o) override;
};

// Records every path opened and how; answers queued results front first,
// then `defaultResult` (42: started).
class FakeShell : public IShell {
public:
    std::vector<std::string> opened;
    std::vector<OpenAs> openedAs;
    std::deque<int> results;
    int defaultResult = 42;

    int ShellOpen(const std::string& storedPath, OpenAs as) override;
};

// Records every call in order. FindWindowByTitle answers `windows` by exact
// title (0 when absent).
class FakeDesktopWindows : public IDesktopWindows {
public:
    struct Call {
        enum Kind { Find, Foreground, Key } kind = Find;
        std::string title;   // Find
        WindowId window = 0; // Foreground
        int virtualKey = 0;  // Key
        bool keyUp = false;  // Key
        bool operator==(const Call&) const = default;
    };
    struct Known {
        std::string title;
        WindowId id;
    };

    std::vector<Call> calls;
    std::vector<Known> windows;
    bool foregroundResult = true;

    WindowId FindWindowByTitle(const std::string& utf8Title) override;
    bool SetForegroundWindow(WindowId w) override;
    void KeybdEvent(int virtualKey, bool keyUp) override;

    // Only the key calls, in order.
    std::vector<Call> Keys() const;
};

}  // namespace rvt::platform
