#pragma once
// Recording fakes of the platform services, for the tests.
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/CompositorWindows.h"
#include "platform/Dialogs.h"
#include "platform/MediaPlayers.h"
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
    std::vector<BoxResult> boxAnswers;                // consumed front first
    std::vector<std::optional<QString>> fileAnswers;  // consumed front first
    // Runs while a box is "open", e.g. to fire a timer inside the box's loop.
    std::function<void(const Box&)> onBox;

    BoxResult ShowBox(QWidget* parent, BoxKind kind, const QString& text) override;
    std::optional<QString> OpenFileName(QWidget* parent, const FileDialogOptions& o) override;
    std::optional<QString> SaveFileName(QWidget* parent, const FileDialogOptions& o) override;
};

// Records every path opened and how; answers queued results front first,
// then `defaultResult` (42: started). A successful open reports `startedPid`
// and `activatedName`. FailLate() plays an open's late failure.
class FakeShell : public IShell {
public:
    std::vector<std::string> opened;
    std::vector<OpenAs> openedAs;
    std::vector<PlayerStart> starts;
    std::deque<int> results;
    int defaultResult = 42;
    ProcessId startedPid = 0;
    std::string activatedName;
    std::set<ProcessId> running;
    std::map<ProcessId, std::int64_t> ages;  // ProcessAgeMs; absent: gone

    int ShellOpen(const std::string& storedPath, OpenAs as, const OpenOptions& options = {}) override;
    ProcessId LastStartedProcess() const override { return lastStarted_; }
    std::string LastActivatedName() const override { return lastActivated_; }
    bool ProcessRunning(ProcessId pid) const override { return running.count(pid) != 0; }
    std::optional<std::int64_t> ProcessAgeMs(ProcessId pid) const override;

    // Fails the `index`th open (0: the first) after it reported success.
    void FailLate(std::size_t index, int result = 31);

private:
    ProcessId lastStarted_ = 0;
    std::string lastActivated_;
    std::vector<std::function<void(int)>> lateFailures_;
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

    ProcessId NameOwner(const std::string& busName, int timeoutMs) override;

    int SetCalls() const;
    // Owners of names that are not players (activated applications).
    std::map<std::string, ProcessId> owners;

private:
    void Record(const Call& call);
    Player* Answering(const std::string& busName);
};

// A compositor's native windows. `windows` by id; a request makes every
// normal window of the given processes full screen when `honour` is set.
class FakeCompositorWindows : public ICompositorWindows {
public:
    struct Window {
        ProcessId pid = 0;
        bool normal = true;
        bool fullScreen = false;
    };
    bool available = false;
    bool answers = true;
    bool honour = true;
    std::map<std::string, Window> windows;
    std::vector<std::vector<ProcessId>> requests;
    int availableCalls = 0;

    bool Available(int) override {
        ++availableCalls;
        return available;
    }
    std::optional<std::vector<std::string>> RequestFullScreen(const std::vector<ProcessId>& pids,
                                                              int timeoutMs) override;
    std::optional<bool> IsFullScreen(const std::string& window, int timeoutMs) override;
};

}  // namespace rvt::platform
