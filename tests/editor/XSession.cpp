/*
 * Runs a private X server with openbox as its window manager for end-to-end tests, and acts and
 * looks on it the way a user would. The constructor gets a display from PrivateX and builds a
 * closed environment under `home`. It then opens an Xlib connection, spawns openbox, and waits
 * until openbox both announces itself and manages a probe window; any failure is stored in
 * `failure` rather than thrown. Queries read EWMH properties from the root and client windows, and
 * input goes through XTest. Every wait runs through WaitUntil, which polls every 20 ms until its
 * own limit.
 */
#include "XSession.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <thread>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include "testsupport/PrivateX.h"

// The test process's own environment, which SessionEnvironment copies minus the names it drops.
extern char** environ;

namespace rvt::editor::test {

namespace {

using Clock = std::chrono::steady_clock;

// Windows come and go while we look at them; their errors mean nothing here.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

// The environment of everything started on the session's display.
std::vector<std::string> SessionEnvironment(const std::string& display, const std::string& home) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // The name is the text before the first '='; an entry without '=' makes find return npos,
        // so the whole entry is the name.
        const std::string name = entry.substr(0, entry.find('='));
        static const char* const dropped[] = {
            "DISPLAY",         "WAYLAND_DISPLAY",          "XAUTHORITY",      "HOME",
            "TMPDIR",          "DBUS_SESSION_BUS_ADDRESS", "SESSION_MANAGER", "DESKTOP_SESSION",
            "QT_QPA_PLATFORM", "QT_QPA_PLATFORMTHEME",     "LANG",            "LANGUAGE",
            "LC_ALL",          "LC_MESSAGES"};
        // rfind with position 0 is a prefix test, so every XDG_ variable is dropped and only those
        // set below reach the programs.
        bool drop = name.rfind("XDG_", 0) == 0;
        for (const char* d : dropped) drop = drop || name == d;
        if (!drop) env.push_back(entry);
    }
    // Creates home/sub if it does not exist yet, so each variable below names a folder that
    // exists.
    const auto dir = [&](const char* sub) {
        const std::string path = home + "/" + sub;
        std::filesystem::create_directories(path);
        return path;
    };
    // English, whatever the tests' own locale: the tests find windows by title.
    env.push_back("LANG=C.UTF-8");
    // DISPLAY and QT_QPA_PLATFORM=xcb send Qt programs to this X server rather than to Wayland or
    // the user's display.
    env.push_back("DISPLAY=" + display);
    env.push_back("QT_QPA_PLATFORM=xcb");
    env.push_back("HOME=" + dir("home"));
    env.push_back("XDG_CONFIG_HOME=" + dir("config"));
    env.push_back("XDG_CACHE_HOME=" + dir("cache"));
    env.push_back("XDG_DATA_HOME=" + dir("data"));
    env.push_back("XDG_STATE_HOME=" + dir("state"));
    // XDG_RUNTIME_DIR must be owned by the user with mode 0700 under the XDG base directory
    // specification, hence the chmod.
    const std::string runtime = dir("runtime");
    ::chmod(runtime.c_str(), 0700);
    env.push_back("XDG_RUNTIME_DIR=" + runtime);
    env.push_back("TMPDIR=" + dir("tmp"));
    // No session bus, on purpose: nothing started here may reach the user's
    // desktop, and a program without an address would try to start a bus.
    env.push_back("DBUS_SESSION_BUS_ADDRESS=disabled:");
    return env;
}

// Starts `argv` with `env`; the child dies with the tests.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& cwd,
            int outFd) {
    // Both arrays are built before fork so the child only has to exec; their pointers stay valid
    // because `argv` and `env` outlive the call.
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    // The parent returns here with the child's pid, or with -1 when fork fails.
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // In the child, stdin reads /dev/null, and stdout and stderr go to `outFd` when one is given,
    // otherwise to /dev/null.
    const int devnull = ::open("/dev/null", O_RDWR);
    ::dup2(devnull, STDIN_FILENO);
    ::dup2(outFd >= 0 ? outFd : devnull, STDOUT_FILENO);
    ::dup2(outFd >= 0 ? outFd : devnull, STDERR_FILENO);
    // Closes every inherited descriptor from 3 to 1023, including the tests' own X connection;
    // `outFd` has already been copied onto 1 and 2.
    for (int fd = 3; fd < 1024; ++fd) ::close(fd);
    // Distinct exit codes, 126 for a bad cwd and 127 for a failed exec, let a waitpid status tell
    // the two apart.
    if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(126);
    ::execvpe(args[0], args.data(), envp.data());
    ::_exit(127);
}

}  // namespace

// `done` is tested before the deadline, so it is always tried at least once. A condition that
// turns true during the last 20 ms sleep still counts.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// Shared state of one session. An empty `failure` means ready; `pings` makes each ping token
// unique; `asker` is created on first use.
struct XSession::Impl {
    std::string home;
    std::string displayName;
    std::vector<std::string> env;
    std::unique_ptr<rvt::test::PrivateX> x;
    pid_t wm = -1;
    Display* dpy = nullptr;
    Window root = 0;
    std::string failure;
    long pings = 0;
    Window asker = 0;  // asks the window manager questions

    Atom Intern(const char* name) { return XInternAtom(dpy, name, False); }

    // Xlib hands out format-32 property data as an array of C long, so the cast is exact. A
    // missing property, or one of another type or format, yields an empty vector.
    std::vector<unsigned long> Longs(Window w, const char* property, Atom type) {
        Atom actual = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::vector<unsigned long> out;
        if (XGetWindowProperty(dpy, w, Intern(property), 0, 4096, False, type, &actual, &format, &count, &after,
                               &data) == Success &&
            data && format == 32) {
            const auto* values = reinterpret_cast<const unsigned long*>(data);
            out.assign(values, values + count);
        }
        if (data) XFree(data);
        return out;
    }

    // The 8-bit counterpart of Longs: up to 4096 items read as bytes, with `count` giving the
    // length, and empty when the property is absent or not format 8.
    std::string Text(Window w, const char* property, Atom type) {
        Atom actual = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::string out;
        if (XGetWindowProperty(dpy, w, Intern(property), 0, 4096, False, type, &actual, &format, &count, &after,
                               &data) == Success &&
            data && format == 8) {
            out.assign(reinterpret_cast<const char*>(data), count);
        }
        if (data) XFree(data);
        return out;
    }

    // EWMH liveness check: the root names a check window, and that window must name itself. A
    // stale root property left by a dead manager fails the second read.
    bool WindowManagerRunning() {
        const auto check = Longs(root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
        if (check.empty()) return false;
        const auto self = Longs(check[0], "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
        return !self.empty() && self[0] == check[0];
    }

    // Only NormalState counts as managed; iconic or withdrawn windows and windows without WM_STATE
    // do not.
    bool Managed(Window w) {
        const auto state = Longs(w, "WM_STATE", Intern("WM_STATE"));
        return !state.empty() && state[0] == NormalState;
    }

    // The window manager announces itself before it is done starting, and a
    // window mapped in that moment can stay unmanaged: map a first window,
    // again if need be, until the window manager takes one.
    bool WindowManagerTakesWindows() {
        const Window probe = XCreateSimpleWindow(dpy, root, 0, 0, 40, 40, 0, 0, 0);
        XStoreName(dpy, probe, "probe");
        bool taken = false;
        auto wait = 200ms;
        // Each attempt unmaps and remaps the probe, and the wait doubles up to 3200 ms. Ten
        // attempts wait at most 200+400+800+1600+6×3200 = 22200 ms.
        for (int attempt = 0; attempt < 10 && !taken; ++attempt, wait = std::min(wait * 2, 3200ms)) {
            XUnmapWindow(dpy, probe);
            XMapWindow(dpy, probe);
            XSync(dpy, False);
            taken = WaitUntil([&] { return Managed(probe); }, wait);
        }
        XDestroyWindow(dpy, probe);
        XSync(dpy, False);
        return taken;
    }

    // Each failure sets `failure` and returns early, leaving `dpy` null or `wm` at -1, which the
    // destructor tolerates.
    void Start() {
        x = std::make_unique<rvt::test::PrivateX>();
        if (x->Display().empty()) {
            failure = x->Failure();
            return;
        }
        displayName = x->Display();
        env = SessionEnvironment(displayName, home);

        // Installed before connecting, so BadWindow errors from windows that vanish between
        // listing and reading do not end the process.
        XSetErrorHandler(IgnoreErrors);
        // The server may not accept connections at once, so the open is retried for up to 10 s.
        WaitUntil([&] { return (dpy = XOpenDisplay(displayName.c_str())) != nullptr; }, 10s);
        if (!dpy) {
            failure = "cannot open " + displayName;
            return;
        }
        root = DefaultRootWindow(dpy);
        // Answers to pings come to the root window.
        XSelectInput(dpy, root, StructureNotifyMask);
        // openbox starts in `home` with the session environment and session management off, and
        // its output is discarded.
        wm = Spawn({"openbox", "--sm-disable"}, env, home, -1);
        if (!WaitUntil([&] { return WindowManagerRunning(); }, 20s)) {
            failure = "openbox did not start";
        } else if (!WindowManagerTakesWindows()) {
            failure = "openbox does not manage windows";
        }
    }

    // The window manager has handled every event it got before this call:
    // it answers a frame-extents request for our own window, and it handles
    // its events in order.
    bool WindowManagerCaughtUp() {
        // `asker` is created once and reused; watching its properties is how the reply to the
        // request arrives.
        if (!asker) {
            asker = XCreateSimpleWindow(dpy, root, 0, 0, 10, 10, 0, 0, 0);
            XSelectInput(dpy, asker, PropertyChangeMask);
        }
        const Atom extents = Intern("_NET_FRAME_EXTENTS");
        // Deleting the property first means that only a new value written after this request ends
        // the wait; the Deleted notice is skipped by the state test.
        XDeleteProperty(dpy, asker, extents);
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = asker;
        e.xclient.message_type = Intern("_NET_REQUEST_FRAME_EXTENTS");
        e.xclient.format = 32;
        // Sent to the root with the redirect masks, as EWMH client messages to the window manager
        // must be.
        XSendEvent(dpy, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
        XFlush(dpy);
        // Returns false after 10 s without an answer; Click ignores the result.
        return WaitUntil(
            [&] {
                XEvent r{};
                while (XCheckTypedWindowEvent(dpy, asker, PropertyNotify, &r)) {
                    if (r.xproperty.atom == extents && r.xproperty.state == PropertyNewValue) return true;
                }
                return false;
            },
            10s);
    }

    // Uses the current keyboard mapping and gives 0 when no key carries the symbol.
    KeyCode Code(KeySym sym) { return XKeysymToKeycode(dpy, sym); }

    void Press(KeySym sym, bool down) { XTestFakeKeyEvent(dpy, Code(sym), down ? True : False, CurrentTime); }
};

XSession::XSession(const std::string& home) : d_(std::make_unique<Impl>()) {
    d_->home = home;
    d_->Start();
}

// Order matters: this connection closes and openbox stops before PrivateX takes the X server down.
XSession::~XSession() {
    if (d_->dpy) XCloseDisplay(d_->dpy);
    Stop(d_->wm);
    d_->x.reset();
}

bool XSession::Ready() const { return d_->failure.empty(); }
const std::string& XSession::Failure() const { return d_->failure; }

// Each setting's name keeps its '=', so "LANG=C" removes the old LANG entry but not LANGUAGE.
pid_t XSession::Start(const std::vector<std::string>& argv, const std::string& cwd, const std::string& log,
                      const std::vector<std::string>& settings) {
    std::vector<std::string> env = d_->env;
    for (const std::string& s : settings) {
        const std::string name = s.substr(0, s.find('=') + 1);
        std::erase_if(env, [&](const std::string& e) { return e.starts_with(name); });
        env.push_back(s);
    }
    // If the log cannot be opened, `out` is -1 and Spawn sends the output to /dev/null. The parent
    // closes its copy once the child holds the log on 1 and 2.
    const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const pid_t pid = Spawn(argv, env, cwd, out);
    if (out >= 0) ::close(out);
    return pid;
}

// Does nothing for pid <= 0. Otherwise it sends SIGTERM, allows 5 s, then sends SIGKILL and reaps
// with a blocking wait, so no zombie remains. Setting pid to -1 makes a second call do nothing.
void XSession::Stop(pid_t& pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    int status = 0;
    if (!WaitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 5s)) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    pid = -1;
}

// Follows the order of _NET_CLIENT_LIST. The title falls back from UTF-8 _NET_WM_NAME to WM_NAME;
// pid is 0 without _NET_WM_PID, and transientFor stays 0 without the hint.
std::vector<ClientWindow> XSession::Windows() {
    std::vector<ClientWindow> out;
    for (const unsigned long id : d_->Longs(d_->root, "_NET_CLIENT_LIST", XA_WINDOW)) {
        ClientWindow w;
        w.id = id;
        w.title = d_->Text(id, "_NET_WM_NAME", d_->Intern("UTF8_STRING"));
        if (w.title.empty()) w.title = d_->Text(id, "WM_NAME", XA_STRING);
        const auto pid = d_->Longs(id, "_NET_WM_PID", XA_CARDINAL);
        w.pid = pid.empty() ? 0 : static_cast<pid_t>(pid[0]);
        Window transient = 0;
        if (XGetTransientForHint(d_->dpy, id, &transient)) w.transientFor = transient;
        XWindowAttributes a{};
        w.viewable = XGetWindowAttributes(d_->dpy, id, &a) && a.map_state == IsViewable;
        w.managed = d_->Managed(id);
        out.push_back(w);
    }
    return out;
}

// Keeps only viewable windows whose pid and exact title both match.
std::vector<ClientWindow> XSession::WindowsOf(pid_t pid, const std::string& title) {
    std::vector<ClientWindow> out;
    for (const ClientWindow& w : Windows()) {
        if (w.pid == pid && w.title == title && w.viewable) out.push_back(w);
    }
    return out;
}

std::vector<XWindow> XSession::Stacking() {
    const auto list = d_->Longs(d_->root, "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
    return {list.begin(), list.end()};
}

XWindow XSession::ActiveWindow() {
    const auto active = d_->Longs(d_->root, "_NET_ACTIVE_WINDOW", XA_WINDOW);
    return active.empty() ? 0 : active[0];
}

// Both the server's input focus and the window manager's active window must be `w`, since either
// one can lag behind the other.
bool XSession::Focused(XWindow w) {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(d_->dpy, &focus, &revert);
    return focus == w && ActiveWindow() == w;
}

// Counts pixels with any non-zero colour and needs at least one in twenty lit. A 200×100 window
// has 20000 pixels and needs lit ≥ 1000, so an all-black window never counts.
bool XSession::Painted(XWindow w) {
    XWindowAttributes a{};
    if (!XGetWindowAttributes(d_->dpy, w, &a) || a.map_state != IsViewable) return false;
    XImage* image = XGetImage(d_->dpy, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!image) return false;
    long lit = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) lit += (XGetPixel(image, x, y) & 0xFFFFFF) != 0;
    }
    XDestroyImage(image);
    return lit * 20 >= static_cast<long>(a.width) * a.height;
}

bool XSession::Settled(XWindow w, std::chrono::milliseconds limit) {
    const Atom protocols = d_->Intern("WM_PROTOCOLS");
    const Atom ping = d_->Intern("_NET_WM_PING");
    // Each round waits up to `limit`, so a slow program can take nearly twice `limit` to fail.
    for (int round = 0; round < 2; ++round) {
        // Far from the server times the window manager pings with.
        const long token = 0x7F000000L + ++d_->pings;
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = protocols;
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(ping);
        e.xclient.data.l[1] = token;
        e.xclient.data.l[2] = static_cast<long>(w);
        XSendEvent(d_->dpy, w, False, NoEventMask, &e);
        XFlush(d_->dpy);
        const bool answered = WaitUntil(
            [&] {
                // Drains every pending event and throws away those that are not this answer.
                while (XPending(d_->dpy) > 0) {
                    XEvent r{};
                    XNextEvent(d_->dpy, &r);
                    if (r.type == ClientMessage && r.xclient.message_type == protocols &&
                        static_cast<Atom>(r.xclient.data.l[0]) == ping && r.xclient.data.l[1] == token) {
                        return true;
                    }
                }
                return false;
            },
            limit);
        if (!answered) return false;
    }
    return true;
}

// When several windows match, the last one found in the list wins.
XWindow XSession::WaitReady(pid_t pid, const std::string& title, std::chrono::milliseconds limit) {
    const auto end = Clock::now() + limit;
    XWindow ready = 0;
    WaitUntil(
        [&] {
            for (const ClientWindow& w : WindowsOf(pid, title)) {
                if (w.managed && Focused(w.id) && Painted(w.id)) ready = w.id;
            }
            return ready != 0;
        },
        limit);
    // Settled gets whatever remains of `limit` plus 1 s. With a 20 s limit and a window ready
    // after 3 s, it gets about 18 s.
    if (ready && !Settled(ready, std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()) + 1s)) {
        return 0;
    }
    return ready;
}

std::string XSession::Describe(XWindow id) {
    std::ostringstream os;
    for (const ClientWindow& w : Windows()) {
        if (w.id != id) continue;
        os << "\"" << w.title << "\" viewable " << w.viewable << " managed " << w.managed << " focused " << Focused(id)
           << " painted " << Painted(id) << " answers " << Settled(id, 2s);
        return os.str();
    }
    return "no such window";
}

void XSession::Click(XWindow w, int x, int y) {
    int rx = 0, ry = 0;
    Window child = 0;
    // XTest motion works in root coordinates, so the window point is translated first; screen -1
    // means the current screen.
    XTranslateCoordinates(d_->dpy, w, d_->root, x, y, &rx, &ry, &child);
    XTestFakeMotionEvent(d_->dpy, -1, rx, ry, CurrentTime);
    XTestFakeButtonEvent(d_->dpy, 1, True, CurrentTime);
    XTestFakeButtonEvent(d_->dpy, 1, False, CurrentTime);
    XSync(d_->dpy, False);
    // The window manager takes a click first and then passes it on, while
    // keys go straight to the focused window: without this, keys typed next
    // could reach the program before the click that should direct them.
    d_->WindowManagerCaughtUp();
}

void XSession::ClickTitleBar(XWindow w) {
    const auto extents = d_->Longs(w, "_NET_FRAME_EXTENTS", XA_CARDINAL);  // left, right, top, bottom
    // `top` is the height of the frame above the client. Half of it lands mid title bar, for
    // example y = -11 for a 22-pixel top. Without extents, y is 0, the window's own top edge.
    const int top = extents.size() == 4 ? static_cast<int>(extents[2]) : 0;
    Click(w, 60, -top / 2);
}

void XSession::Key(const std::string& combination) {
    std::vector<KeySym> keys;
    std::istringstream parts(combination);
    // Splits on '+'. Modifier names map to the left keys, and other parts go through
    // XStringToKeysym, so "F4" and "Return" use X key names.
    for (std::string part; std::getline(parts, part, '+');) {
        if (part == "ctrl") {
            keys.push_back(XK_Control_L);
        } else if (part == "alt") {
            keys.push_back(XK_Alt_L);
        } else if (part == "shift") {
            keys.push_back(XK_Shift_L);
        } else {
            keys.push_back(XStringToKeysym(part.c_str()));
        }
    }
    // Keys go down in order and come up in reverse, so "ctrl+a" is ctrl down, a down, a up, ctrl
    // up.
    for (const KeySym k : keys) d_->Press(k, true);
    for (auto k = keys.rbegin(); k != keys.rend(); ++k) d_->Press(*k, false);
    XSync(d_->dpy, False);
}

void XSession::Type(const std::string& text) {
    for (const char c : text) {
        const KeySym sym = static_cast<unsigned char>(c);  // Latin-1 key symbols are the characters
        // Shift is held when the key's unshifted symbol differs from the character. For 'A', the
        // key's first symbol is 'a', so Shift is pressed around it.
        const bool shift = XkbKeycodeToKeysym(d_->dpy, d_->Code(sym), 0, 0) != sym;
        if (shift) d_->Press(XK_Shift_L, true);
        d_->Press(sym, true);
        d_->Press(sym, false);
        if (shift) d_->Press(XK_Shift_L, false);
    }
    XSync(d_->dpy, False);
}

void XSession::RequestClose(XWindow w) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = d_->Intern("_NET_CLOSE_WINDOW");
    e.xclient.format = 32;
    e.xclient.data.l[0] = CurrentTime;
    e.xclient.data.l[1] = 2;  // from a pager: a user's request
    // EWMH requests go to the root with the redirect masks, so the window manager rather than the
    // program receives it.
    XSendEvent(d_->dpy, d_->root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XSync(d_->dpy, False);
}

unsigned XSession::Pixel(XWindow w, int x, int y) {
    // A 1×1 image at the point; an unreadable window returns 0, the same as black.
    XImage* image = XGetImage(d_->dpy, w, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 0;
    const unsigned rgb = static_cast<unsigned>(XGetPixel(image, 0, 0) & 0xFFFFFF);
    XDestroyImage(image);
    return rgb;
}

void XSession::Screenshot(const std::string& file) {
    // import runs with the session environment, so it captures this display's root. It gets 20 s
    // before Stop ends it.
    pid_t pid = Spawn({"import", "-window", "root", file}, d_->env, "", -1);
    int status = 0;
    if (!WaitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 20s)) Stop(pid);
}

}  // namespace rvt::editor::test
