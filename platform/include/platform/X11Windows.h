#pragma once
// Windows of other programs and synthesised keys, and the real service
// through Xlib and XTest. The Xlib headers stay in the .cpp file: their
// macros break other code.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Services.h"

namespace rvt::platform {

using WindowId = std::uint64_t;  // 0: no window

enum VirtualKey : int { VK_RETURN = 0x0D, VK_MENU = 0x12 };

// A top-level window that the window manager lists.
struct ClientWindow {
    WindowId id = 0;
    ProcessId pid = 0;  // as the window states it; 0 when it does not
    std::string title;  // UTF-8
    // A normal application window: not a dialog or another special type,
    // not transient for another window, not modal.
    bool normal = false;
};

// Windows of other programs, and synthesised keys.
class IDesktopWindows {
public:
    virtual ~IDesktopWindows() = default;
    virtual WindowId FindWindowByTitle(const std::string& utf8Title) = 0;
    virtual bool SetForegroundWindow(WindowId w) = 0;
    // A key press or release meant for `target`: a press is sent only while
    // the input focus is in `target`, a release only for a key this sent.
    virtual void KeybdEvent(WindowId target, int virtualKey, bool keyUp) = 0;

    // True when a window manager runs now (asked each time).
    virtual bool WindowManagerRunning() = 0;
    // The managed top-level windows, oldest first; none without a window manager.
    virtual std::vector<ClientWindow> ClientWindows() = 0;
    // Asks the window manager to make `w` full screen; true when the request went out.
    virtual bool RequestFullScreen(WindowId w) = 0;
    // True when `w`'s state says full screen and it covers a whole monitor.
    virtual bool IsFullScreen(WindowId w) = 0;
};

class X11DesktopWindows : public IDesktopWindows {
public:
    X11DesktopWindows();
    ~X11DesktopWindows() override;
    X11DesktopWindows(const X11DesktopWindows&) = delete;
    X11DesktopWindows& operator=(const X11DesktopWindows&) = delete;

    // Exact title, _NET_WM_NAME or else WM_NAME; 0 when none or no X11.
    WindowId FindWindowByTitle(const std::string& utf8Title) override;
    // Activates `w` and waits, bounded, until it holds the input focus.
    // True once it does.
    bool SetForegroundWindow(WindowId w) override;
    // XTest key press or release; nothing without X11.
    void KeybdEvent(WindowId target, int virtualKey, bool keyUp) override;
    // True when an EWMH window manager runs (its check window is alive).
    bool WindowManagerRunning() override;
    // _NET_CLIENT_LIST (else the windows that have a WM_STATE) with each
    // window's _NET_WM_PID, title and kind.
    std::vector<ClientWindow> ClientWindows() override;
    // A _NET_WM_STATE request to add _NET_WM_STATE_FULLSCREEN.
    bool RequestFullScreen(WindowId w) override;
    // _NET_WM_STATE_FULLSCREEN set, and the window covers a RandR monitor.
    bool IsFullScreen(WindowId w) override;

    // True when Qt runs on xcb and a display could be opened.
    bool Available();
    // How long SetForegroundWindow waits for the focus under a window manager.
    int focusWaitMs = 500;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

}  // namespace rvt::platform
