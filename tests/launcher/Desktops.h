#pragma once
// Desktops started headless for the end-to-end tests and the benchmark:
// GNOME's compositor on Wayland and on X11, KDE's compositor on Wayland, each
// with a private session bus; one of the desktop's usual players as the
// video's default application; the built launcher; and what the window
// system or the player says of the player's full screen. The program that
// uses this is a subreaper (prctl PR_SET_CHILD_SUBREAPER), so that whatever
// the players leave behind ends with the session.
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "testsupport/PrivateX.h"
#include "testsupport/TempFiles.h"

namespace rvt::desktops {

namespace fs = std::filesystem;
using rvt::test::TempDir;
using rvt::test::WriteBytes;

// Polls `done`, handling Qt's events, until it holds or the time is up.
inline bool WaitFor(const std::function<bool()>& done, int timeoutMs = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    return true;
}

constexpr int kWidth = 1024, kHeight = 768;

enum class Desktop { GnomeWayland, KdeWayland, GnomeX11 };
enum class Player { Totem, Celluloid, Haruna, Mpv };
// Where the test reads the full screen from.
enum class Evidence { X11State, KWinScript, Mpris, MpvState };

inline QString Run(const QProcessEnvironment& env, const QString& program, const QStringList& args, int timeoutMs = 10000) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(2000);
    }
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

inline void Stop(QProcess& p) {
    if (p.state() == QProcess::NotRunning) return;
    p.terminate();
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(5000);
    }
}

// The processes whose parent is `parent`, from /proc.
inline std::vector<pid_t> ChildrenOf(pid_t parent) {
    std::vector<pid_t> children;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(entry.path() / "stat");
        std::string line;
        if (!std::getline(in, line)) continue;
        const auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        pid_t ppid = 0;
        rest >> state >> ppid;
        if (ppid == parent) children.push_back(pid_t(std::stoi(name)));
    }
    return children;
}

// Ends every process that descends from this one and is still here: as a
// subreaper (set in main) this process inherits what the players, the bus
// and the compositors left behind.
inline void EndDescendants() {
    for (int sig : {SIGTERM, SIGKILL}) {
        QElapsedTimer t;
        t.start();
        for (;;) {
            std::vector<pid_t> left;
            std::vector<pid_t> queue = ChildrenOf(::getpid());
            while (!queue.empty()) {
                const pid_t p = queue.back();
                queue.pop_back();
                left.push_back(p);
                for (pid_t c : ChildrenOf(p)) queue.push_back(c);
            }
            for (pid_t p : left) {
                ::kill(p, sig);
                ::waitpid(p, nullptr, WNOHANG);
            }
            if (left.empty()) return;
            if (t.elapsed() > 3000) break;
            QThread::msleep(20);
        }
    }
}

// mpv's JSON IPC: one property, as mpv's JSON "data"; empty without answer.
inline QJsonValue MpvProperty(const QString& socketPath, const char* name) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return {};
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray path = socketPath.toLocal8Bit();
    std::memcpy(addr.sun_path, path.constData(), std::min<std::size_t>(path.size(), sizeof addr.sun_path - 1));
    QJsonValue value;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        const std::string line = std::string(R"({"command": ["get_property", ")") + name + "\"]}\n";
        if (::write(fd, line.data(), line.size()) == ssize_t(line.size())) {
            std::string reply;
            pollfd p{fd, POLLIN, 0};
            char buf[1024];
            while (reply.find('\n') == std::string::npos && ::poll(&p, 1, 2000) > 0) {
                const ssize_t n = ::read(fd, buf, sizeof buf);
                if (n <= 0) break;
                reply.append(buf, std::size_t(n));
            }
            // Events may come first: the answer is the line with "error".
            std::istringstream lines(reply);
            for (std::string l; std::getline(lines, l);) {
                const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(l)).object();
                if (o.contains(QStringLiteral("error"))) value = o.value(QStringLiteral("data"));
            }
        }
    }
    ::close(fd);
    return value;
}

// One desktop: scratch home, configuration, data and runtime folders, a
// session bus, and the compositor or the X server with its window manager.
class DesktopSession {
public:
    explicit DesktopSession(Desktop desktop) : desktop_(desktop) {
        for (const char* dir : {"home", "config", "data/applications", "cache", "runtime"})
            fs::create_directories(work.path / dir);
        fs::permissions(work.path / "runtime", fs::perms::owner_all);
        env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS",
                                 "QT_QPA_PLATFORM", "XDG_CURRENT_DESKTOP", "XDG_SESSION_TYPE", "GDK_BACKEND"})
            env.remove(QString::fromLatin1(name));
        env.insert("HOME", Path("home"));
        env.insert("XDG_CONFIG_HOME", Path("config"));
        env.insert("XDG_DATA_HOME", Path("data"));
        // The caches outlive the session, as on a viewer's desktop: a player
        // started with cold caches (GStreamer's registry, QML, fonts,
        // shaders) can take longer than the whole hand-off on a busy machine.
        fs::create_directories(RVT_DESKTOPS_CACHE);
        env.insert("XDG_CACHE_HOME", RVT_DESKTOPS_CACHE);
        env.insert("XDG_RUNTIME_DIR", Path("runtime"));
        env.insert("NO_AT_BRIDGE", "1");
        Start();
    }
    ~DesktopSession() {
        // The compositors end with the program they started.
        if (childPid_ > 0) ::kill(childPid_, SIGTERM);
        if (!compositor_.waitForFinished(5000)) Stop(compositor_);
        xserver_.reset();
        Stop(bus_);
        EndDescendants();
    }
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    bool Ready() const { return failure_.empty(); }
    const std::string& Failure() const { return failure_; }
    QString Path(const std::string& name) const { return QString::fromStdString(work / name); }
    // What the compositor printed (KWin's scripts print there).
    std::string CompositorLog() const {
        std::ifstream in(work / "compositor.log");
        return {std::istreambuf_iterator<char>(in), {}};
    }

    TempDir work;
    QProcessEnvironment env;

private:
    void Fail(const std::string& why) {
        if (failure_.empty()) failure_ = why;
    }

    static QByteArray ReadLine(QProcess& p) {
        QByteArray out;
        QElapsedTimer t;
        t.start();
        while (!out.contains('\n') && t.elapsed() < 15000) {
            if (!p.waitForReadyRead(500) && p.state() == QProcess::NotRunning) break;
            out += p.readAllStandardOutput();
        }
        return out.contains('\n') ? out.left(out.indexOf('\n')).trimmed() : QByteArray();
    }

    // The compositors make their X sockets in /tmp/.X11-unix and insist on
    // its usual mode; GNOME's, creating it under a umask, leaves it without.
    static bool X11SocketFolderUsable() {
        const char* dir = "/tmp/.X11-unix";
        struct stat st {};
        if (::lstat(dir, &st) != 0 && ::mkdir(dir, 01777) != 0) return false;
        if (::lstat(dir, &st) != 0 || !S_ISDIR(st.st_mode)) return false;
        if ((st.st_mode & 01777) != 01777 && ::getuid() == 0 && st.st_uid == 0) ::chmod(dir, 01777);
        return ::lstat(dir, &st) == 0 && (st.st_mode & 01777) == 01777;
    }

    // A program for the compositor to start: it writes the session's
    // environment and waits; the compositor ends when it ends.
    QString SessionProgram() {
        const std::string script = work / "session.sh";
        WriteBytes(script, "#!/bin/sh\necho $$ > '" + (work / "session.pid") + "'\nenv > '" + (work / "session.env.tmp") +
                               "'\nmv '" + (work / "session.env.tmp") + "' '" + (work / "session.env") +
                               "'\nexec sleep 3600\n");
        fs::permissions(script, fs::perms::owner_all);
        return QString::fromStdString(script);
    }

    // Takes the display variables from what the session program wrote.
    bool ReadSessionEnvironment() {
        if (!WaitFor([&] { return fs::exists(work / "session.env") || compositor_.state() == QProcess::NotRunning; },
                     60000) ||
            !fs::exists(work / "session.env"))
            return false;
        std::ifstream in(work / "session.env");
        for (std::string line; std::getline(in, line);) {
            const auto eq = line.find('=');
            if (eq == std::string::npos) continue;
            const std::string name = line.substr(0, eq);
            if (name == "DISPLAY" || name == "WAYLAND_DISPLAY" || name == "XAUTHORITY")
                env.insert(QString::fromStdString(name), QString::fromStdString(line.substr(eq + 1)));
        }
        std::ifstream pid(work / "session.pid");
        pid >> childPid_;
        return env.contains("DISPLAY");
    }

    void Start() {
        bus_.setProcessEnvironment(env);
        bus_.start(QStringLiteral(RVT_DBUS_DAEMON),
                   {"--session", "--nofork", "--print-address=1", "--address=unix:path=" + Path("runtime/bus")});
        const QByteArray address = bus_.waitForStarted(10000) ? ReadLine(bus_) : QByteArray();
        if (address.isEmpty()) return Fail("no session bus");
        env.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromLatin1(address));

        compositor_.setStandardOutputFile(Path("compositor.log"));
        compositor_.setStandardErrorFile(Path("compositor.log"), QIODevice::Append);
        const QString socket = QStringLiteral("rvt-%1").arg(QCoreApplication::applicationPid());
        if (desktop_ == Desktop::GnomeX11) {
            xserver_ = std::make_unique<rvt::test::PrivateX>(
                RVT_XVFB, std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24");
            if (xserver_->Display().empty()) return Fail(xserver_->Failure());
            env.insert("DISPLAY", QString::fromStdString(xserver_->Display()));
            compositor_.setProcessEnvironment(env);
            compositor_.start(QStringLiteral(RVT_MUTTER), {"--x11", "--replace", "--sm-disable"});
        } else {
            if (!X11SocketFolderUsable()) return Fail("/tmp/.X11-unix is not usable for XWayland");
            QProcessEnvironment cenv = env;
            if (desktop_ == Desktop::GnomeWayland) {
                compositor_.setProcessEnvironment(cenv);
                compositor_.start(QStringLiteral(RVT_MUTTER),
                                  {"--wayland", "--headless", "--virtual-monitor",
                                   QStringLiteral("%1x%2").arg(kWidth).arg(kHeight), "--wayland-display", socket,
                                   "--sm-disable", "--", SessionProgram()});
            } else {
                // Started through the dynamic loader: the binary carries a file
                // capability that a container's bounding set may lack, and
                // then it would not start at all. Its platform plugin checks
                // the program's name, which is the loader's then.
                cenv.insert("KWIN_FORCE_OWN_QPA", "1");
                compositor_.setProcessEnvironment(cenv);
                compositor_.start(QStringLiteral(RVT_DYNAMIC_LOADER),
                                  {QStringLiteral(RVT_KWIN), "--virtual", "--xwayland", "--no-lockscreen", "--socket",
                                   socket, "--width", QString::number(kWidth), "--height", QString::number(kHeight),
                                   SessionProgram()});
            }
            if (!compositor_.waitForStarted(10000) || !ReadSessionEnvironment())
                return Fail("the compositor did not start: " + CompositorLog());
        }
        env.insert("XDG_SESSION_TYPE", desktop_ == Desktop::GnomeX11 ? "x11" : "wayland");
        env.insert("XDG_CURRENT_DESKTOP", desktop_ == Desktop::KdeWayland ? "KDE" : "GNOME");
        // As a desktop session does: what D-Bus starts sees the displays.
        QProcess update;
        update.setProcessEnvironment(env);
        update.start(QStringLiteral(RVT_DBUS_UPDATE_ENVIRONMENT),
                     {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP"});
        if (!update.waitForFinished(10000) || update.exitCode() != 0) return Fail("the bus took no environment");
        // Ready once the window manager announced itself on the X display.
        if (!WaitFor([&] { return Run(env, RVT_XPROP, {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id"); },
                     60000))
            return Fail("no window manager on the X display: " + CompositorLog());
    }

    Desktop desktop_;
    QProcess bus_, compositor_;
    std::unique_ptr<rvt::test::PrivateX> xserver_;
    pid_t childPid_ = 0;
    std::string failure_;
};

// Starts the player once on this session's X display and waits for its
// window, so that the caches it fills on its first start are filled; once
// for each player and cache folder.
inline std::string WarmUp(DesktopSession& s, Player player) {
    const char* names[] = {"totem", "celluloid", "haruna", "mpv"};
    const fs::path marker = fs::path(RVT_DESKTOPS_CACHE) / (std::string("rvt-warm-") + names[int(player)]);
    if (fs::exists(marker)) return {};
    QProcessEnvironment env = s.env;
    env.insert("GDK_BACKEND", "x11");
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.remove("WAYLAND_DISPLAY");
    const QString movie = QStringLiteral(RVT_SAMPLE_DISC_DIR "/Video/lighthouse.avi");
    QStringList args = {movie};
    if (player == Player::Mpv) args = {"--load-scripts=no", "--player-operation-mode=pseudo-gui", "--ao=null", movie};
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QString::fromLatin1(names[int(player)]), args);
    if (!p.waitForStarted(10000)) return std::string("could not start ") + names[int(player)];
    const QString window = Run(env, RVT_XDOTOOL,
                               {"search", "--sync", "--onlyvisible", "--pid", QString::number(p.processId())}, 90000);
    Stop(p);
    if (window.isEmpty()) return std::string(names[int(player)]) + " showed no window";
    WriteBytes(marker.string(), "warm\n");
    return {};
}

// The player's desktop entry, made the default application for the video.
inline std::string UsePlayer(DesktopSession& s, Player player) {
    std::string entry;
    switch (player) {
    case Player::Totem: entry = "org.gnome.Totem.desktop"; break;
    case Player::Celluloid: entry = "io.github.celluloid_player.Celluloid.desktop"; break;
    case Player::Haruna: entry = "org.kde.haruna.desktop"; break;
    case Player::Mpv:
        // Without its scripts, so that it has no media player interface; its
        // IPC socket tells the test what it was given.
        entry = "rvt-e2e-mpv.desktop";
        WriteBytes(s.work / ("data/applications/" + entry),
                   "[Desktop Entry]\nType=Application\nName=mpv without scripts\n"
                   "Exec=mpv --load-scripts=no --input-ipc-server=" + (s.work / "runtime/mpv.sock") +
                       " --player-operation-mode=pseudo-gui -- %U\n"
                       "MimeType=video/x-msvideo;video/avi;video/msvideo;\nNoDisplay=true\n");
        WriteBytes(s.work / "config/mpv/mpv.conf", "ao=null\nkeep-open=yes\n");
        break;
    }
    WriteBytes(s.work / "config/mimeapps.list", "[Default Applications]\nvideo/x-msvideo=" + entry +
                                                    "\nvideo/avi=" + entry + "\nvideo/msvideo=" + entry + "\n");
    return entry;
}

// The launcher (the built one unless another is named) on a copy of the
// sample disc, its codec installed; started, and Play clicked once its
// window is drawn.
class Launcher {
public:
    explicit Launcher(DesktopSession& s, QString program = QStringLiteral(RVT_LAUNCHER))
        : s_(s), program_(std::move(program)) {
        disc = s.work.path / "disc";
        fs::copy(RVT_SAMPLE_DISC_DIR, disc, fs::copy_options::recursive);
        WriteBytes(s.work / "wine/drive_c/windows/system/Kelpac32.dll", "codec");
        s.env.insert("WINEPREFIX", s.Path("wine"));
    }
    ~Launcher() { Stop(process); }
    Launcher(const Launcher&) = delete;
    Launcher& operator=(const Launcher&) = delete;

    std::string StartAndClickPlay() {
        process.setProcessEnvironment(s_.env);
        process.setWorkingDirectory(QString::fromStdString(disc.string()));
        process.setProcessChannelMode(QProcess::MergedChannels);
        // X11 as an argument, as the disc's runtime chooses it: nothing of it
        // reaches the programs the launcher starts.
        process.start(program_, {"-platform", "xcb"});
        if (!process.waitForStarted(10000)) return "the launcher did not start";
        const QString main =
            Run(s_.env, RVT_XDOTOOL, {"search", "--sync", "--onlyvisible", "--name", "^Kelpa launching system V1\\.1$"},
                30000)
                .section(QLatin1Char('\n'), 0, 0);
        if (main.isEmpty()) return "no main window: " + process.readAll().toStdString();
        // Drawn: Play's picture is where it is clicked.
        const bool drawn = WaitFor(
            [&] {
                const QString txt = Run(s_.env, QStringLiteral(RVT_IMPORT),
                                        {"-window", main, "-crop", "1x1+429+196", "-depth", "8", "txt:-"});
                const qsizetype hash = txt.indexOf(QLatin1Char('#'));
                const QString c = hash < 0 ? QString() : txt.mid(hash, 7);
                return !c.isEmpty() && c != QLatin1String("#00007D") && c != QLatin1String("#000000");
            },
            30000);
        if (!drawn) return "the main window was never drawn";
        Run(s_.env, RVT_XDOTOOL, {"mousemove", "--window", main, "429", "196", "click", "1"});
        clicked.start();
        return {};
    }

    QProcess process;
    QElapsedTimer clicked;
    fs::path disc;

private:
    DesktopSession& s_;
    QString program_;
};

// ---- What the window system or the player says.

// The X clients whose title names our movie, with "FULLSCREEN" when their
// state says so and they cover the screen.
inline std::string X11Players(const QProcessEnvironment& env, bool* full) {
    std::string seen;
    *full = false;
    const QString list = Run(env, RVT_XPROP, {"-root", "_NET_CLIENT_LIST"});
    for (const QRegularExpressionMatch& m : QRegularExpression(QStringLiteral("0x[0-9a-f]+")).globalMatch(list)) {
        const QString id = m.captured(0);
        const QString props = Run(env, RVT_XPROP, {"-id", id, "_NET_WM_NAME", "_NET_WM_STATE"});
        if (!props.contains(QLatin1String("lighthouse"), Qt::CaseInsensitive)) continue;
        const QString info = Run(env, QStringLiteral(RVT_XWININFO), {"-id", id});
        const bool covers = info.contains(QStringLiteral("Width: %1").arg(kWidth)) &&
                            info.contains(QStringLiteral("Height: %1").arg(kHeight));
        const bool stateFull = props.contains(QLatin1String("_NET_WM_STATE_FULLSCREEN"));
        *full = *full || (stateFull && covers);
        seen += id.toStdString() + ": " + props.simplified().toStdString() + (covers ? " covers" : "") + "\n";
    }
    return seen;
}

// KWin's own list, through a script of ours that prints it.
inline std::string KWinWindows(DesktopSession& s, bool* full) {
    *full = false;
    static int runs = 0;
    const std::string tag = "RVT-E2E-" + std::to_string(++runs);
    const std::string script = s.work / (tag + ".js");
    WriteBytes(script,
               "var ws = workspace.windowList ? workspace.windowList() : workspace.clientList();\n"
               "for (var i = 0; i < ws.length; ++i) { var w = ws[i]; if (!w.normalWindow) continue;\n"
               "  print('" + tag + " pid=' + w.pid + ' full=' + w.fullScreen + ' size=' + w.frameGeometry.width + 'x' +"
               " w.frameGeometry.height + ' caption=' + w.caption); }\n");
    const auto call = [&](const QString& path, const QString& method, const QStringList& args) {
        QStringList all = {"--session", "--print-reply", "--dest=org.kde.KWin", path, method};
        all += args;
        return Run(s.env, RVT_DBUS_SEND, all);
    };
    call("/Scripting", "org.kde.kwin.Scripting.loadScript",
         {"string:" + QString::fromStdString(script), "string:" + QString::fromStdString(tag)});
    call("/Scripting", "org.kde.kwin.Scripting.start", {});
    std::string seen;
    WaitFor([&] { return s.CompositorLog().find(tag) != std::string::npos; }, 5000);
    call("/Scripting", "org.kde.kwin.Scripting.unloadScript", {"string:" + QString::fromStdString(tag)});
    std::istringstream log(s.CompositorLog());
    const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
    for (std::string line; std::getline(log, line);) {
        if (line.find(tag + " ") == std::string::npos) continue;
        seen += line + "\n";
        if (line.find(" full=true size=" + size) != std::string::npos) *full = true;
    }
    return seen;
}

// The media players on the bus and what each says of its full screen.
inline std::string MprisPlayers(DesktopSession& s, bool* full) {
    *full = false;
    std::string seen;
    const QString names = Run(s.env, RVT_DBUS_SEND,
                              {"--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                               "org.freedesktop.DBus.ListNames"});
    for (const QRegularExpressionMatch& m :
         QRegularExpression(QStringLiteral("\"(org\\.mpris\\.MediaPlayer2\\.[^\"]+)\"")).globalMatch(names)) {
        const QString answer = Run(s.env, RVT_DBUS_SEND,
                                   {"--session", "--print-reply", "--dest=" + m.captured(1), "/org/mpris/MediaPlayer2",
                                    "org.freedesktop.DBus.Properties.Get", "string:org.mpris.MediaPlayer2",
                                    "string:Fullscreen"});
        *full = *full || answer.contains(QLatin1String("boolean true"));
        seen += m.captured(1).toStdString() + ": " + answer.simplified().toStdString() + "\n";
    }
    return seen;
}

// mpv: full screen, and a surface of the screen's size from the compositor.
inline std::string MpvState(DesktopSession& s, bool* full) {
    const QString socket = s.Path("runtime/mpv.sock");
    const QJsonValue fullscreen = MpvProperty(socket, "fullscreen");
    const QJsonObject osd = MpvProperty(socket, "osd-dimensions").toObject();
    const int w = osd.value(QStringLiteral("w")).toInt(), h = osd.value(QStringLiteral("h")).toInt();
    *full = fullscreen.toBool() && w == kWidth && h == kHeight;
    return "fullscreen " + std::string(fullscreen.toBool() ? "yes" : "no") + ", surface " + std::to_string(w) + "x" +
           std::to_string(h);
}

inline std::string Look(DesktopSession& s, Evidence evidence, bool* full) {
    switch (evidence) {
    case Evidence::X11State: return X11Players(s.env, full);
    case Evidence::KWinScript: return KWinWindows(s, full);
    case Evidence::Mpris: return MprisPlayers(s, full);
    case Evidence::MpvState: return MpvState(s, full);
    }
    return {};
}

}  // namespace rvt::desktops
