#pragma once
// An X server of our own for the editor's end-to-end tests: Xvfb managed by
// openbox, programs started on it with their home, XDG folders and runtime
// folder in a scratch folder and no session bus, and what a user does and
// sees there. Every wait is bounded; none sleeps for a fixed time.
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rvt::editor::test {

using namespace std::chrono_literals;
using XWindow = unsigned long;

// Polls `done` until it holds or `limit` has passed.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);

// A top-level window as the window manager lists it.
struct ClientWindow {
    XWindow id = 0;
    std::string title;
    pid_t pid = 0;
    XWindow transientFor = 0;
    bool viewable = false;  // mapped, and so are its parents
    bool managed = false;   // the window manager put it into its normal state
};

class XSession {
public:
    // Starts Xvfb and openbox; `home` receives HOME, the XDG folders and the
    // runtime folder. Ready() tells whether the window manager took a window.
    explicit XSession(const std::string& home);
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    bool Ready() const;
    const std::string& Failure() const;  // why it is not ready

    // Starts `argv` in `cwd` on this display; its output goes to `log`.
    // `settings` ("NAME=value") replace those of the session's environment.
    pid_t Start(const std::vector<std::string>& argv, const std::string& cwd, const std::string& log,
                const std::vector<std::string>& settings = {});
    // Ends a program started here: SIGTERM, then SIGKILL if it lingers.
    static void Stop(pid_t& pid);

    std::vector<ClientWindow> Windows();
    std::vector<ClientWindow> WindowsOf(pid_t pid, const std::string& title);
    // Bottom to top.
    std::vector<XWindow> Stacking();
    XWindow ActiveWindow();
    // The window manager made `w` the active window and it holds the input focus.
    bool Focused(XWindow w);
    // Enough of `w` is drawn to show that its program has painted it.
    bool Painted(XWindow w);
    // The program of `w` has handled every event sent to it before: it
    // answered two pings (the window manager's liveness check), the second
    // sent after the first answer, so a turn of its event loop lies between.
    bool Settled(XWindow w, std::chrono::milliseconds limit = 10s);

    // A window of `pid` titled `title` that is ready for the user: mapped,
    // managed, focused and painted, and its program has taken in the focus.
    // 0 when none is after `limit`.
    XWindow WaitReady(pid_t pid, const std::string& title, std::chrono::milliseconds limit = 20s);
    // What a window lacks to be ready, for failure messages.
    std::string Describe(XWindow w);

    // Input through XTest, as a user's.
    void Click(XWindow w, int x, int y);       // left button, window coordinates
    void ClickTitleBar(XWindow w);             // on the frame above the window
    void Key(const std::string& combination);  // "Return", "ctrl+a", "alt+F4"
    void Type(const std::string& text);        // printable ASCII
    // Asks the window manager to close `w`, as its close command does.
    void RequestClose(XWindow w);

    // The colour at a point of `w`, as 0xRRGGBB.
    unsigned Pixel(XWindow w, int x, int y);
    // The whole screen as a PNG file.
    void Screenshot(const std::string& file);

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

}  // namespace rvt::editor::test
