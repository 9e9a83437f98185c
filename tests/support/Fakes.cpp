/*
 * Test doubles for the platform's dialogs, shell, desktop windows, media players and compositor.
 * Each records its calls in public containers that tests read afterwards, and answers from fields
 * the test sets beforehand. Queued answers are used front first and give way to defaults when
 * empty. The hooks onBox, onLook and onCall run inside a call, so a test can change the fake's
 * state while the code under test is waiting on it.
 */
#include "testsupport/Fakes.h"

#include <algorithm>

namespace rvt::platform {

BoxResult FakeDialogs::ShowBox(QWidget* parent, BoxKind kind, const QString& text) {
    boxes.push_back(Box{kind, BoxCaption(kind), text, BoxButtons(kind), parent});
    if (onBox) {
        const Box shown = boxes.back();  // onBox may show further boxes
        onBox(shown);
    }
    if (!boxAnswers.empty()) {
        const BoxResult r = boxAnswers.front();
        boxAnswers.erase(boxAnswers.begin());
        return r;
    }
    return kind == BoxKind::Confirmation ? mrYes : mrOk;
}

namespace {
std::optional<QString> NextFileAnswer(std::vector<std::optional<QString>>& answers) {
    if (answers.empty()) return std::nullopt;
    const std::optional<QString> r = std::move(answers.front());
    answers.erase(answers.begin());
    return r;
}
}  // namespace

std::optional<QString> FakeDialogs::OpenFileName(QWidget*, const FileDialogOptions& o) {
    fileDialogs.push_back(FileDialog{false, o});
    return NextFileAnswer(fileAnswers);
}

std::optional<QString> FakeDialogs::SaveFileName(QWidget*, const FileDialogOptions& o) {
    fileDialogs.push_back(FileDialog{true, o});
    return NextFileAnswer(fileAnswers);
}

// All four records share one index per call, so FailLate(i) reaches the callback of the i-th open.
int FakeShell::ShellOpen(const std::string& storedPath, OpenAs as, const OpenOptions& options) {
    opened.push_back(storedPath);
    openedAs.push_back(as);
    starts.push_back(options.start);
    lateFailures_.push_back(options.onLateFailure);
    int r = defaultResult;
    if (!results.empty()) {
        r = results.front();
        results.pop_front();
    }
    // A result above 32 counts as started. For example, 42 sets startedPid and activatedName,
    // while 2 leaves 0 and an empty name.
    lastStarted_ = r > 32 ? startedPid : 0;
    lastActivated_ = r > 32 ? activatedName : std::string();
    return r;
}

// A pid missing from ages gives nullopt.
std::optional<std::int64_t> FakeShell::ProcessAgeMs(ProcessId pid) const {
    const auto it = ages.find(pid);
    if (it == ages.end()) return std::nullopt;
    return it->second;
}

// An index past the recorded opens, or an empty callback, does nothing.
void FakeShell::FailLate(std::size_t index, int result) {
    if (index < lateFailures_.size() && lateFailures_[index]) lateFailures_[index](result);
}

WindowId FakeDesktopWindows::FindWindowByTitle(const std::string& utf8Title) {
    Call c{};
    c.kind = Call::Find;
    c.title = utf8Title;
    calls.push_back(c);
    // The first window with an equal title wins. None gives 0.
    for (const Known& k : windows)
        if (k.title == utf8Title) return k.id;
    return 0;
}

bool FakeDesktopWindows::SetForegroundWindow(WindowId w) {
    Call c{};
    c.kind = Call::Foreground;
    c.window = w;
    calls.push_back(c);
    // The call is recorded even when it fails. Window 0 never succeeds.
    return w != 0 && foregroundResult;
}

void FakeDesktopWindows::KeybdEvent(WindowId target, int virtualKey, bool keyUp) {
    Call c{};
    c.kind = Call::Key;
    c.window = target;
    c.virtualKey = virtualKey;
    c.keyUp = keyUp;
    calls.push_back(c);
}

bool FakeDesktopWindows::WindowManagerRunning() {
    // onLook runs before the answer, so a test can start the window manager between polls.
    if (onLook) onLook();
    return windowManager;
}

std::vector<ClientWindow> FakeDesktopWindows::ClientWindows() {
    if (onLook) onLook();
    ++clientListReads;
    // Without a window manager, the client list is empty, but the read is still counted.
    return windowManager ? clients : std::vector<ClientWindow>{};
}

bool FakeDesktopWindows::RequestFullScreen(WindowId w) {
    fullScreenRequests.push_back(w);
    // Every request is recorded. It takes effect only when both honourFullScreen and windowManager
    // are set. The return value depends on windowManager alone.
    if (honourFullScreen && windowManager) fullScreen.insert(w);
    return windowManager;
}

bool FakeDesktopWindows::IsFullScreen(WindowId w) {
    if (onLook) onLook();
    return fullScreen.count(w) != 0;
}

std::vector<FakeDesktopWindows::Call> FakeDesktopWindows::Keys() const {
    std::vector<Call> keys;
    for (const Call& c : calls)
        if (c.kind == Call::Key) keys.push_back(c);
    return keys;
}

// A player that is missing, or has answers false, gives nullptr. Callers treat that as no reply.
FakeMediaPlayers::Player* FakeMediaPlayers::Answering(const std::string& busName) {
    auto it = players.find(busName);
    return it != players.end() && it->second.answers ? &it->second : nullptr;
}

void FakeMediaPlayers::Record(const Call& call) {
    calls.push_back(call);
    if (onCall) onCall(call);
}

// Lists every player, answering or not.
std::vector<std::string> FakeMediaPlayers::PlayerNames(int timeoutMs) {
    Record({"names", {}, timeoutMs});
    std::vector<std::string> names;
    for (const auto& [name, player] : players) names.push_back(name);
    return names;
}

std::optional<MediaPlayerState> FakeMediaPlayers::Query(const std::string& busName, int timeoutMs) {
    Record({"query", busName, timeoutMs});
    if (Player* p = Answering(busName)) return p->state;
    return std::nullopt;
}

bool FakeMediaPlayers::SetFullscreen(const std::string& busName, bool on, int timeoutMs) {
    Record({"set", busName, timeoutMs});
    Player* p = Answering(busName);
    if (!p) return false;
    // An answering player returns true even when honourSet or canSetFullscreen leaves its state
    // unchanged.
    if (p->honourSet && p->state.canSetFullscreen) p->state.fullscreen = on;
    return true;
}

std::optional<bool> FakeMediaPlayers::Fullscreen(const std::string& busName, int timeoutMs) {
    Record({"get", busName, timeoutMs});
    if (Player* p = Answering(busName)) return p->state.fullscreen;
    return std::nullopt;
}

ProcessId FakeMediaPlayers::NameOwner(const std::string& busName, int timeoutMs) {
    Record({"owner", busName, timeoutMs});
    // An entry in owners takes precedence over the player's own pid. Neither gives 0.
    if (const auto it = owners.find(busName); it != owners.end()) return it->second;
    if (Player* p = Answering(busName)) return p->state.pid;
    return 0;
}

std::optional<std::vector<std::string>> FakeCompositorWindows::RequestFullScreen(const std::vector<ProcessId>& pids,
                                                                                 int) {
    // The request is recorded even when the compositor is unavailable or silent.
    requests.push_back(pids);
    if (!available || !answers) return std::nullopt;
    std::vector<std::string> found;
    for (auto& [id, w] : windows) {
        // Only normal windows whose pid is in the list are reported. They are reported even when
        // honour is false.
        if (!w.normal || std::find(pids.begin(), pids.end(), w.pid) == pids.end()) continue;
        if (honour) w.fullScreen = true;
        found.push_back(id);
    }
    return found;
}

std::optional<bool> FakeCompositorWindows::IsFullScreen(const std::string& window, int) {
    if (!available || !answers) return std::nullopt;
    const auto it = windows.find(window);
    if (it == windows.end()) return std::nullopt;
    return it->second.fullScreen;
}

// Counts the SetFullscreen calls among all recorded calls.
int FakeMediaPlayers::SetCalls() const {
    return int(std::count_if(calls.begin(), calls.end(), [](const Call& c) { return c.what == "set"; }));
}

}  // namespace rvt::platform
