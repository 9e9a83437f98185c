#pragma once
// Recording fakes of the platform services, for the tests. Those below need
// no widgets (rvt::test_desktop_fakes); rvt::test_fakes adds the fake dialogs
// (FakeDialogs.h).
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/MediaPlayers.h"
#include "platform/Services.h"
#include "platform/Shell.h"
#include "platform/X11Windows.h"
#include "testsupport/FakeDialogs.h"

namespace rvt::platform {

// Records every path opened and how; answers queued results front first,
// then `defaultResult` (42: started). A successful open reports `startedPid`.
class FakeShell : public IShell {
public:
    std::vector<std::string> opened;
    std::vector<OpenAs> openedAs;
    std::deque<int> results;
    int defaultResult = 42;
    ProcessId startedPid = 0;
    std::set<ProcessId> running;

    int ShellOpen(const std::string& storedPath, OpenAs as) override;
    ProcessId LastStartedProcess() const override { return lastStarted_; }
    bool ProcessRunning(ProcessId pid) const override { return running.count(pid) != 0; }

private:
    ProcessId lastStarted_ = 0;
};

// Records every call of the designed hand-off in order. FindWindowByTitle
// answers `windows` by exact title (0 when absent). The managed windows are
// `clients` while `windowManager` is true; a full-screen request is recorded
// and, with `honourFullScreen`, makes the window full screen.
class FakeDesktopWindows : public IDesktopWindows {
public:
    struct Call {
        enum Kind { Find, Foreground, Key } kind = Find;
        std::string title;    // Find
        WindowId window = 0;  // Foreground, Key
        int virtualKey = 0;   // Key
        bool keyUp = false;   // Key
        bool operator==(const Call&) const = default;
    };
    struct Known {
        std::string title;
        WindowId id;
    };

    std::vector<Call> calls;
    std::vector<Known> windows;
    bool foregroundResult = true;

    bool windowManager = false;
    std::vector<ClientWindow> clients;
    std::set<WindowId> fullScreen;
    bool honourFullScreen = true;
    std::vector<WindowId> fullScreenRequests;
    int clientListReads = 0;
    // Called at every look at the windows, before it is answered.
    std::function<void()> onLook;

    WindowId FindWindowByTitle(const std::string& utf8Title) override;
    bool SetForegroundWindow(WindowId w) override;
    void KeybdEvent(WindowId target, int virtualKey, bool keyUp) override;
    bool WindowManagerRunning() override;
    std::vector<ClientWindow> ClientWindows() override;
    bool RequestFullScreen(WindowId w) override;
    bool IsFullScreen(WindowId w) override;

    // Only the key calls, in order.
    std::vector<Call> Keys() const;
};

// Players by bus name. Records every call with the timeout it was given.
class FakeMediaPlayers : public IMediaPlayers {
public:
    struct Player {
        MediaPlayerState state;
        bool answers = true;    // false: every call to it times out
        bool honourSet = true;  // false: Set is accepted but changes nothing
    };
    struct Call {
        std::string what;  // "names", "query", "set", "get"
        std::string busName;
        int timeoutMs = 0;
    };

    bool available = false;
    std::map<std::string, Player> players;
    std::vector<Call> calls;
    // Called at every call, before it is answered.
    std::function<void(const Call&)> onCall;

    bool Available() override { return available; }
    std::vector<std::string> PlayerNames(int timeoutMs) override;
    std::optional<MediaPlayerState> Query(const std::string& busName, int timeoutMs) override;
    bool SetFullscreen(const std::string& busName, bool on, int timeoutMs) override;
    std::optional<bool> Fullscreen(const std::string& busName, int timeoutMs) override;

    int SetCalls() const;

private:
    void Record(const Call& call);
    Player* Answering(const std::string& busName);
};

}  // namespace rvt::platform
