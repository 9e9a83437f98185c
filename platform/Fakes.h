#pragma once
// Recording fakes of the shell and of the desktop windows, for the windows'
// tests. (The dialogs fake is FakeDialogs in Dialogs.h.)
#include <deque>
#include <string>
#include <vector>

#include "platform/Services.h"

namespace rvt::platform {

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
