#include "platform/X11Windows.h"

#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xrandr.h>
#include <X11/keysym.h>

namespace rvt::platform {

namespace {

// Errors on other clients' windows (one may vanish while we look) are
// expected; they must not reach Qt's or Xlib's default handler.
int g_xErrors = 0;
int CountingErrorHandler(Display*, XErrorEvent*) {
    ++g_xErrors;
    return 0;
}

class ScopedErrorTrap {
public:
    explicit ScopedErrorTrap(Display* dpy) : dpy_(dpy) {
        XSync(dpy_, False);
        g_xErrors = 0;
        old_ = XSetErrorHandler(CountingErrorHandler);
    }
    ~ScopedErrorTrap() {
        XSync(dpy_, False);
        XSetErrorHandler(old_);
    }
    bool Failed() {
        XSync(dpy_, False);
        return g_xErrors != 0;
    }

private:
    Display* dpy_;
    int (*old_)(Display*, XErrorEvent*);
};

KeySym KeySymFor(int vk) {
    switch (vk) {
    case 0x08: return XK_BackSpace;
    case 0x09: return XK_Tab;
    case VK_RETURN: return XK_Return;
    case 0x10: return XK_Shift_L;
    case 0x11: return XK_Control_L;
    case VK_MENU: return XK_Alt_L;
    case 0x1B: return XK_Escape;
    case 0x20: return XK_space;
    default: break;
    }
    if (vk >= '0' && vk <= '9') return XK_0 + (vk - '0');
    if (vk >= 'A' && vk <= 'Z') return XK_a + (vk - 'A');
    if (vk >= 0x70 && vk <= 0x7B) return XK_F1 + (vk - 0x70);
    return NoSymbol;
}

}  // namespace

struct X11DesktopWindows::Impl {
    Display* dpy = nullptr;
    bool triedOpen = false;
    Atom netClientList = 0, netWmName = 0, utf8String = 0, netActiveWindow = 0;
    Atom netSupported = 0, netSupportingWmCheck = 0;
    Atom netWmPid = 0, netWmState = 0, netWmStateFullscreen = 0, netWmStateModal = 0;
    Atom netWmWindowType = 0, netWmWindowTypeNormal = 0, wmState = 0;
    std::set<Atom> standardTypes;  // every window type the conventions name
    std::set<KeyCode> pressed;     // keys we pressed and have not released

    ~Impl() {
        if (dpy) XCloseDisplay(dpy);
    }

    Display* Open() {
        if (triedOpen) return dpy;
        const char* display = std::getenv("DISPLAY");
        if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb") || !display || !*display)
            return nullptr;  // not decided for good: Qt may not run yet
        triedOpen = true;
        dpy = XOpenDisplay(display);
        if (!dpy) return nullptr;
        netClientList = XInternAtom(dpy, "_NET_CLIENT_LIST", False);
        netWmName = XInternAtom(dpy, "_NET_WM_NAME", False);
        utf8String = XInternAtom(dpy, "UTF8_STRING", False);
        netActiveWindow = XInternAtom(dpy, "_NET_ACTIVE_WINDOW", False);
        netSupported = XInternAtom(dpy, "_NET_SUPPORTED", False);
        netSupportingWmCheck = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", False);
        netWmPid = XInternAtom(dpy, "_NET_WM_PID", False);
        netWmState = XInternAtom(dpy, "_NET_WM_STATE", False);
        netWmStateFullscreen = XInternAtom(dpy, "_NET_WM_STATE_FULLSCREEN", False);
        netWmStateModal = XInternAtom(dpy, "_NET_WM_STATE_MODAL", False);
        netWmWindowType = XInternAtom(dpy, "_NET_WM_WINDOW_TYPE", False);
        netWmWindowTypeNormal = XInternAtom(dpy, "_NET_WM_WINDOW_TYPE_NORMAL", False);
        wmState = XInternAtom(dpy, "WM_STATE", False);
        for (const char* type : {"DESKTOP", "DOCK", "TOOLBAR", "MENU", "UTILITY", "SPLASH", "DIALOG", "DROPDOWN_MENU",
                                 "POPUP_MENU", "TOOLTIP", "NOTIFICATION", "COMBO", "DND", "NORMAL"})
            standardTypes.insert(XInternAtom(dpy, (std::string("_NET_WM_WINDOW_TYPE_") + type).c_str(), False));
        return dpy;
    }

    // A property as raw items (format 8 bytes or 32-bit longs).
    bool GetProperty(Window w, Atom prop, Atom type, std::vector<unsigned char>& bytes,
                     std::vector<unsigned long>& longs, Atom* actualTypeOut = nullptr) {
        Atom actualType = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        ScopedErrorTrap trap(dpy);
        const int rc =
            XGetWindowProperty(dpy, w, prop, 0, 1 << 20, False, type, &actualType, &format, &count, &after, &data);
        const bool failed = trap.Failed();
        if (rc != Success || failed || !data || actualType == 0) {
            if (data) XFree(data);
            return false;
        }
        if (actualTypeOut) *actualTypeOut = actualType;
        if (format == 8)
            bytes.assign(data, data + count);
        else if (format == 32)
            longs.assign(reinterpret_cast<unsigned long*>(data), reinterpret_cast<unsigned long*>(data) + count);
        XFree(data);
        return true;
    }

    bool TitleOf(Window w, std::string& title) {
        std::vector<unsigned char> bytes;
        std::vector<unsigned long> longs;
        if (GetProperty(w, netWmName, utf8String, bytes, longs)) {
            title.assign(bytes.begin(), bytes.end());
            return true;
        }
        XTextProperty tp{};
        {
            ScopedErrorTrap trap(dpy);
            const Status ok = XGetWMName(dpy, w, &tp);
            if (trap.Failed() || !ok || !tp.value) {
                if (tp.value) XFree(tp.value);
                return false;
            }
        }
        if (tp.encoding == XA_STRING) {
            // Latin-1 to UTF-8.
            title.clear();
            for (unsigned long i = 0; i < tp.nitems; ++i) {
                const unsigned char c = tp.value[i];
                if (c < 0x80) {
                    title += char(c);
                } else {
                    title += char(0xC0 | (c >> 6));
                    title += char(0x80 | (c & 0x3F));
                }
            }
        } else if (tp.encoding == utf8String) {
            title.assign(reinterpret_cast<char*>(tp.value), tp.nitems);
        } else {
            char** list = nullptr;
            int n = 0;
            if (Xutf8TextPropertyToTextList(dpy, &tp, &list, &n) >= Success && list && n > 0) title = list[0];
            if (list) XFreeStringList(list);
        }
        XFree(tp.value);
        return true;
    }

    // The window manager's check window when it names a live window.
    bool WindowManagerRunning() {
        std::vector<unsigned char> b;
        std::vector<unsigned long> rootCheck, selfCheck;
        const Window root = DefaultRootWindow(dpy);
        if (!GetProperty(root, netSupportingWmCheck, XA_WINDOW, b, rootCheck) || rootCheck.empty()) return false;
        if (!GetProperty(Window(rootCheck[0]), netSupportingWmCheck, XA_WINDOW, b, selfCheck) || selfCheck.empty())
            return false;
        return selfCheck[0] == rootCheck[0];
    }

    bool Supports(Atom feature) {
        if (!WindowManagerRunning()) return false;
        std::vector<unsigned char> b;
        std::vector<unsigned long> atoms;
        if (!GetProperty(DefaultRootWindow(dpy), netSupported, XA_ATOM, b, atoms)) return false;
        for (unsigned long a : atoms)
            if (a == feature) return true;
        return false;
    }

    Window SearchTree(Window parent, const std::string& title, int depth) {
        Window root = 0, par = 0, *children = nullptr;
        unsigned int n = 0;
        {
            ScopedErrorTrap trap(dpy);
            const Status ok = XQueryTree(dpy, parent, &root, &par, &children, &n);
            if (trap.Failed() || !ok) {
                if (children) XFree(children);
                return 0;
            }
        }
        std::vector<Window> list(children, children + n);
        if (children) XFree(children);
        // Children come bottom first; the topmost match wins.
        for (auto it = list.rbegin(); it != list.rend(); ++it) {
            std::string t;
            if (TitleOf(*it, t) && t == title) return *it;
        }
        if (depth > 1) {
            for (auto it = list.rbegin(); it != list.rend(); ++it)
                if (Window w = SearchTree(*it, title, depth - 1)) return w;
        }
        return 0;
    }

    bool HasAtom(Window w, Atom property, Atom value) {
        std::vector<unsigned char> b;
        std::vector<unsigned long> atoms;
        if (!GetProperty(w, property, XA_ATOM, b, atoms)) return false;
        return std::find(atoms.begin(), atoms.end(), value) != atoms.end();
    }

    // Normal: the first window type it names that we know is the normal one
    // (or it names none), it is not transient for another window, not modal.
    bool IsNormal(Window w) {
        Window owner = 0;
        {
            ScopedErrorTrap trap(dpy);
            if (XGetTransientForHint(dpy, w, &owner) && owner != 0) return false;
            if (trap.Failed()) return false;
        }
        if (HasAtom(w, netWmState, netWmStateModal)) return false;
        std::vector<unsigned char> b;
        std::vector<unsigned long> types;
        GetProperty(w, netWmWindowType, XA_ATOM, b, types);
        for (unsigned long t : types)
            if (standardTypes.count(Atom(t))) return Atom(t) == netWmWindowTypeNormal;
        return true;
    }

    // The window's rectangle on the root window, without its frame.
    bool RootGeometry(Window w, long& x, long& y, unsigned long& width, unsigned long& height) {
        ScopedErrorTrap trap(dpy);
        Window root = 0, child = 0;
        int gx = 0, gy = 0, rx = 0, ry = 0;
        unsigned int gw = 0, gh = 0, border = 0, depth = 0;
        if (!XGetGeometry(dpy, w, &root, &gx, &gy, &gw, &gh, &border, &depth)) return false;
        if (!XTranslateCoordinates(dpy, w, root, 0, 0, &rx, &ry, &child)) return false;
        if (trap.Failed()) return false;
        x = rx;
        y = ry;
        width = gw;
        height = gh;
        return true;
    }

    struct Rect {
        long x, y;
        unsigned long width, height;
    };

    // The monitors as RandR sees them; the whole root window without RandR.
    std::vector<Rect> Monitors() {
        std::vector<Rect> monitors;
        const Window root = DefaultRootWindow(dpy);
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        if (XRRQueryExtension(dpy, &eventBase, &errorBase) && XRRQueryVersion(dpy, &major, &minor) &&
            (major > 1 || (major == 1 && minor >= 5))) {
            int n = 0;
            if (XRRMonitorInfo* info = XRRGetMonitors(dpy, root, True, &n)) {
                for (int i = 0; i < n; ++i)
                    monitors.push_back({info[i].x, info[i].y, unsigned(info[i].width), unsigned(info[i].height)});
                XRRFreeMonitors(info);
            }
        }
        if (monitors.empty()) {
            XWindowAttributes attrs{};
            if (XGetWindowAttributes(dpy, root, &attrs))
                monitors.push_back({0, 0, unsigned(attrs.width), unsigned(attrs.height)});
        }
        return monitors;
    }

    // A window manager that keeps no client list (some XWayland window
    // managers): the managed windows are those it gave a WM_STATE, found
    // among the root's children and their children, bottom first.
    std::vector<Window> ManagedFromTree() {
        std::vector<Window> found;
        const auto children = [&](Window parent) {
            Window root = 0, par = 0, *kids = nullptr;
            unsigned int n = 0;
            ScopedErrorTrap trap(dpy);
            const Status ok = XQueryTree(dpy, parent, &root, &par, &kids, &n);
            std::vector<Window> list;
            if (!trap.Failed() && ok && kids) list.assign(kids, kids + n);
            if (kids) XFree(kids);
            return list;
        };
        const auto managed = [&](Window w) {
            std::vector<unsigned char> b;
            std::vector<unsigned long> state;
            // WM_STATE's first item: 1 normal, 3 iconic.
            return GetProperty(w, wmState, wmState, b, state) && !state.empty() && state[0] != 0;
        };
        for (const Window top : children(DefaultRootWindow(dpy))) {
            if (managed(top)) {
                found.push_back(top);
                continue;
            }
            for (const Window inner : children(top))
                if (managed(inner)) found.push_back(inner);
        }
        return found;
    }

    bool FocusIsIn(Window w) {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(dpy, &focus, &revert);
        const Window root = DefaultRootWindow(dpy);
        // The focus may sit on the window or on one of its descendants.
        for (int guard = 0; focus != 0 && focus != PointerRoot && guard < 64; ++guard) {
            if (focus == w) return true;
            if (focus == root) return false;
            Window r = 0, parent = 0, *children = nullptr;
            unsigned int n = 0;
            ScopedErrorTrap trap(dpy);
            const Status ok = XQueryTree(dpy, focus, &r, &parent, &children, &n);
            if (children) XFree(children);
            if (trap.Failed() || !ok) return false;
            focus = parent;
        }
        return false;
    }
};

X11DesktopWindows::X11DesktopWindows() : d_(std::make_unique<Impl>()) {}
X11DesktopWindows::~X11DesktopWindows() = default;

bool X11DesktopWindows::Available() { return d_->Open() != nullptr; }

bool X11DesktopWindows::WindowManagerRunning() { return d_->Open() && d_->WindowManagerRunning(); }

std::vector<ClientWindow> X11DesktopWindows::ClientWindows() {
    std::vector<ClientWindow> windows;
    Display* dpy = d_->Open();
    if (!dpy || !d_->WindowManagerRunning()) return windows;
    std::vector<unsigned char> b;
    std::vector<unsigned long> clients;
    if (!d_->GetProperty(DefaultRootWindow(dpy), d_->netClientList, XA_WINDOW, b, clients))
        for (const Window w : d_->ManagedFromTree()) clients.push_back(w);
    for (unsigned long id : clients) {
        ClientWindow c;
        c.id = WindowId(id);
        std::vector<unsigned long> pid;
        if (d_->GetProperty(Window(id), d_->netWmPid, XA_CARDINAL, b, pid) && !pid.empty()) c.pid = ProcessId(pid[0]);
        d_->TitleOf(Window(id), c.title);
        c.normal = d_->IsNormal(Window(id));
        windows.push_back(std::move(c));
    }
    return windows;
}

bool X11DesktopWindows::RequestFullScreen(WindowId id) {
    Display* dpy = d_->Open();
    if (!dpy || id == 0) return false;
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = Window(id);
    ev.xclient.message_type = d_->netWmState;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = 1;  // add
    ev.xclient.data.l[1] = long(d_->netWmStateFullscreen);
    ev.xclient.data.l[2] = 0;
    ev.xclient.data.l[3] = 2;  // source: a pager, as for the activation
    ScopedErrorTrap trap(dpy);
    XSendEvent(dpy, DefaultRootWindow(dpy), False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    return !trap.Failed();
}

bool X11DesktopWindows::IsFullScreen(WindowId id) {
    Display* dpy = d_->Open();
    if (!dpy || id == 0 || !d_->HasAtom(Window(id), d_->netWmState, d_->netWmStateFullscreen)) return false;
    long x = 0, y = 0;
    unsigned long width = 0, height = 0;
    if (!d_->RootGeometry(Window(id), x, y, width, height)) return false;
    for (const Impl::Rect& m : d_->Monitors())
        if (x <= m.x && y <= m.y && x + long(width) >= m.x + long(m.width) && y + long(height) >= m.y + long(m.height))
            return true;
    return false;
}

WindowId X11DesktopWindows::FindWindowByTitle(const std::string& utf8Title) {
    Display* dpy = d_->Open();
    if (!dpy) return 0;
    const Window root = DefaultRootWindow(dpy);
    std::vector<unsigned char> b;
    std::vector<unsigned long> clients;
    if (d_->WindowManagerRunning() && d_->GetProperty(root, d_->netClientList, XA_WINDOW, b, clients)) {
        // _NET_CLIENT_LIST is in mapping order; the newest match wins.
        for (auto it = clients.rbegin(); it != clients.rend(); ++it) {
            std::string t;
            if (d_->TitleOf(Window(*it), t) && t == utf8Title) return WindowId(*it);
        }
        return 0;
    }
    // No window manager list: top-level windows, and one level below in case
    // something reparented them.
    return WindowId(d_->SearchTree(root, utf8Title, 3));
}

bool X11DesktopWindows::SetForegroundWindow(WindowId id) {
    Display* dpy = d_->Open();
    if (!dpy || id == 0) return false;
    const Window w = Window(id);
    XWindowAttributes attrs{};
    {
        ScopedErrorTrap trap(dpy);
        const Status ok = XGetWindowAttributes(dpy, w, &attrs);
        if (trap.Failed() || !ok) return false;
    }
    if (d_->Supports(d_->netActiveWindow)) {
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = w;
        ev.xclient.message_type = d_->netActiveWindow;
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = 2;  // source: a pager, which window managers obey
        ev.xclient.data.l[1] = CurrentTime;
        ev.xclient.data.l[2] = 0;
        {
            ScopedErrorTrap trap(dpy);
            XSendEvent(dpy, DefaultRootWindow(dpy), False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
        }
        // Activation is asynchronous: wait, bounded, until the focus arrived,
        // so keys sent next reach this window and not the previous one.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(focusWaitMs);
        for (;;) {
            if (d_->FocusIsIn(w)) return true;
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    if (attrs.map_state != IsViewable) return false;
    ScopedErrorTrap trap(dpy);
    XRaiseWindow(dpy, w);
    XSetInputFocus(dpy, w, RevertToParent, CurrentTime);
    return !trap.Failed() && d_->FocusIsIn(w);
}

void X11DesktopWindows::KeybdEvent(WindowId target, int virtualKey, bool keyUp) {
    Display* dpy = d_->Open();
    if (!dpy || target == 0) return;
    const KeySym sym = KeySymFor(virtualKey);
    if (sym == NoSymbol) return;
    const KeyCode code = XKeysymToKeycode(dpy, sym);
    if (code == 0) return;
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(dpy, &eventBase, &errorBase, &major, &minor)) return;
    // Keys go into the input stream, to whichever window has the focus: a
    // press only while that is the target; a release only of our own press,
    // so that no key is left held down.
    if (keyUp) {
        if (!d_->pressed.erase(code)) return;
    } else {
        if (!d_->FocusIsIn(Window(target))) return;
        d_->pressed.insert(code);
    }
    XTestFakeKeyEvent(dpy, code, keyUp ? False : True, CurrentTime);
    XFlush(dpy);
}

}  // namespace rvt::platform
