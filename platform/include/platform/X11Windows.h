#pragma once
// Windows of other programs and synthesised keys, and the real service
// through Xlib and XTest. The Xlib headers stay in the .cpp file: their
// macros break other code.
#include <cstdint>
#include <memory>
#include <string>

namespace rvt::platform {

using WindowId = std::uint64_t;  // 0: no window

enum VirtualKey : int { VK_RETURN = 0x0D, VK_MENU = 0x12 };

// Windows of other programs, and synthesised keys.
class IDesktopWindows {
public:
    virtual ~IDesktopWindows() = default;
    virtual WindowId FindWindowByTitle(const std::string& utf8Title) = 0;
    virtual bool SetForegroundWindow(WindowId w) = 0;
    virtual void KeybdEvent(int virtualKey, bool keyUp) = 0;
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
    void KeybdEvent(int virtualKey, bool keyUp) override;

    // True when Qt runs on xcb and a display could be opened.
    bool Available();
    // True when an EWMH window manager runs (its check window is alive).
    bool WindowManagerRunning();
    // How long SetForegroundWindow waits for the focus under a window manager.
    int focusWaitMs = 500;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

}  // namespace rvt::platform
