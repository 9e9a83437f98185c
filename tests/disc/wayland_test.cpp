// The launcher on a Wayland desktop, in a headless weston of the test's own:
// without any X server, the disc and the installed program run as native
// Wayland clients and show their window; with Xwayland there, both choose
// X11, as on an X desktop, and the disc's window looks as the installed
// program's.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QImage>
#include <QRegularExpression>

#include "StartSupport.h"

namespace rvt::disc::test {
namespace {

using rvt::test::WaitForWindow;

// Source folder of the sample disc; both tests build a disc from it and also hand it to the
// installed program.
const fs::path kSample = RVT_SAMPLE_DISC_DIR;

// True once something accepts connections on the socket; this is how the test tells that weston is
// serving. snprintf cuts a path longer than sun_path.
bool CanConnect(const fs::path& socketPath) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

// A headless weston (pixman, 1024 x 768) with screenshots allowed, on a
// socket in a runtime folder of its own; with Xwayland when asked.
class HeadlessWeston {
public:
    // Weston gets its own runtime folder, and DISPLAY and WAYLAND_DISPLAY are removed so it runs
    // headless rather than as a client of another display.
    HeadlessWeston(const fs::path& runtime, bool xwayland) : runtime_(runtime) {
        fs::create_directories(runtime);
        // Mode 0700, as the XDG base directory rules demand of a runtime folder.
        fs::permissions(runtime, fs::perms::owner_all);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", Q(runtime));
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        weston_.setProcessEnvironment(env);
        weston_.setProcessChannelMode(QProcess::MergedChannels);
        QStringList args{"--backend=headless-backend.so", "--use-pixman", "--socket=rvt-test", "--idle-time=0",
                         "--debug", "--width=1024", "--height=768"};
        if (xwayland) args << "--xwayland";
        weston_.start(QStringLiteral(RVT_WESTON), args);
        // Polls for up to 30 s, gathering weston's output into log_. The wait also ends early if
        // weston exits.
        ready_ = WaitUntil(
            [&] {
                log_ += weston_.readAll();
                if (weston_.state() == QProcess::NotRunning) return true;
                // With Xwayland requested, the socket alone is not enough; the X server must also
                // have announced its display.
                const bool display = !xwayland || log_.contains("xserver listening on display");
                return display && CanConnect(runtime / "rvt-test");
            },
            30000);
        // A weston that exited during the wait leaves the object not ready.
        ready_ = ready_ && weston_.state() == QProcess::Running;
        static const QRegularExpression listening(QStringLiteral("xserver listening on display (:\\d+)"));
        // Takes the announced display, for example ":1"; it stays empty when no such line was
        // logged.
        if (const auto m = listening.match(QString::fromLocal8Bit(log_)); m.hasMatch()) xDisplay_ = m.captured(1);
    }
    ~HeadlessWeston() {
        weston_.terminate();
        // Terminate first, and kill only after ten seconds without exit.
        if (!weston_.waitForFinished(10000)) {
            weston_.kill();
            weston_.waitForFinished(5000);
        }
    }
    bool Ready() const { return ready_; }
    const QString& XDisplay() const { return xDisplay_; }
    // Appends whatever weston printed since the last read, which is why this method is not const.
    std::string Log() { return (log_ + weston_.readAll()).toStdString(); }

    // The screen, as weston's screenshot client saves it.
    QImage Screenshot(const fs::path& folder) {
        fs::create_directories(folder);
        // The folder is emptied so that the only file left afterwards is this screenshot.
        for (const auto& e : fs::directory_iterator(folder)) fs::remove(e.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", Q(runtime_));
        env.insert("WAYLAND_DISPLAY", "rvt-test");
        RunProgram(QStringLiteral(RVT_WESTON_SCREENSHOOTER), {}, env, Q(folder), 20000);
        // Returns the first file found; a null image means no screenshot was saved.
        for (const auto& e : fs::directory_iterator(folder)) return QImage(Q(e.path()));
        return {};
    }

private:
    fs::path runtime_;
    QProcess weston_;
    QByteArray log_;
    QString xDisplay_;
    bool ready_ = false;
};

// The launcher's main window on the screen: a block of its background
// colour at least as large as the area beside its buttons.
bool ShowsTheLauncher(const QImage& screen) {
    if (screen.isNull()) return false;
    const QRgb background = qRgb(0, 0, 0x7D);
    // Checks every fourth row. For each x it counts consecutive pixels of the background colour on
    // both row y and row y + 40; a run of 8 is enough. The x += run step, followed by the loop's
    // ++x, skips pixels already counted.
    for (int y = 0; y + 40 < screen.height(); y += 4)
        for (int x = 0; x + 8 < screen.width(); ++x) {
            int run = 0;
            while (x + run < screen.width() && screen.pixel(x + run, y) == background &&
                   screen.pixel(x + run, y + 40) == background)
                ++run;
            if (run >= 8) return true;
            x += run;
        }
    return false;
}

// A session environment built from scratch: only PATH comes from the host, and everything else
// points into this test's folders.
struct Session {
    TempDir work;
    QProcessEnvironment env;
    Session() {
        for (const char* dir : {"home", "wine/drive_c/windows/system"}) fs::create_directories(work.path / dir);
        WriteBytes(work / "wine/drive_c/windows/system/Kelpac32.dll", "codec");
        if (qEnvironmentVariableIsSet("PATH")) env.insert("PATH", qEnvironmentVariable("PATH"));
        env.insert("HOME", Q(work.path / "home"));
        // Shared by all starts: what a start keeps there is written in the
        // background, after the test may be over.
        env.insert("XDG_CACHE_HOME", QStringLiteral(RVT_TEST_USER_CACHE));
        // HeadlessWeston creates this same folder and puts its rvt-test socket there, so clients
        // find weston through WAYLAND_DISPLAY.
        env.insert("XDG_RUNTIME_DIR", Q(work.path / "run"));
        env.insert("WAYLAND_DISPLAY", "rvt-test");
        env.insert("XDG_SESSION_TYPE", "wayland");
        env.insert("WINEPREFIX", Q(work.path / "wine"));
    }
};

TEST(Wayland, WithoutAnyXServerTheLauncherRunsNatively) {
    Session s;
    HeadlessWeston weston(s.work.path / "run", false);
    ASSERT_TRUE(weston.Ready()) << weston.Log();
    const fs::path disc = s.work.path / "disc";
    ASSERT_EQ(RunProgram(QStringLiteral(RVT_DISC_TOOL), {"build", Q(kSample), Q(disc)}).status, 0);

    // The disc, then the installed program.
    const std::vector<std::pair<QString, QStringList>> programs = {
        {QStringLiteral("/bin/sh"), {Q(disc / "autorun.sh")}},
        {QStringLiteral(RVT_INSTALLED_LAUNCHER), {Q(kSample)}},
    };
    for (const auto& [program, args] : programs) {
        SCOPED_TRACE(program.toStdString());
        QProcess launcher;
        launcher.setProcessEnvironment(s.env);
        launcher.setProcessChannelMode(QProcess::MergedChannels);
        launcher.start(program, args);
        QImage screen;
        // Takes screenshots repeatedly until the launcher shows or its process ends, for up to 60
        // s.
        const bool shown = WaitUntil(
            [&] {
                screen = weston.Screenshot(s.work.path / "shots");
                return ShowsTheLauncher(screen) || launcher.state() == QProcess::NotRunning;
            },
            60000);
        // shown is also true when the process exited, so the last screenshot is checked again.
        EXPECT_TRUE(shown && ShowsTheLauncher(screen)) << launcher.readAll().toStdString();
        // The process id and its mappings are read before terminate, while the process still runs.
        const qint64 pid = launcher.processId();
        const std::vector<std::string> mapped = MappedFiles(pid);
        launcher.terminate();
        launcher.waitForFinished(10000);
        // Natively: the Wayland platform, and nothing said on the way.
        EXPECT_NE(MappedEndingIn(mapped, "/libqwayland-generic.so"), "");
        EXPECT_EQ(MappedEndingIn(mapped, "/libqxcb.so"), "");
        const std::string said = launcher.readAll().toStdString();
        EXPECT_EQ(said.find("qt.qpa"), std::string::npos) << said;
    }
}

TEST(Wayland, WithXwaylandTheLauncherChoosesX11) {
    if (QStringLiteral(RVT_XWAYLAND).isEmpty()) GTEST_SKIP() << "needs Xwayland (Debian package xwayland)";
    Session s;
    HeadlessWeston weston(s.work.path / "run", true);
    ASSERT_TRUE(weston.Ready()) << weston.Log();
    ASSERT_FALSE(weston.XDisplay().isEmpty()) << weston.Log();
    // DISPLAY points at Xwayland, so both programs can reach X11.
    s.env.insert("DISPLAY", weston.XDisplay());
    const fs::path disc = s.work.path / "disc";
    ASSERT_EQ(RunProgram(QStringLiteral(RVT_DISC_TOOL), {"build", Q(kSample), Q(disc)}).status, 0);

    std::vector<QImage> pictures;
    const std::vector<std::pair<QString, QStringList>> programs = {
        {QStringLiteral("/bin/sh"), {Q(disc / "autorun.sh")}},
        {QStringLiteral(RVT_INSTALLED_LAUNCHER), {Q(kSample)}},
    };
    for (const auto& [program, args] : programs) {
        SCOPED_TRACE(program.toStdString());
        QProcess launcher;
        launcher.setProcessEnvironment(s.env);
        launcher.setProcessChannelMode(QProcess::MergedChannels);
        launcher.start(program, args);
        const QString window = WaitForWindow(QStringLiteral(RVT_XDOTOOL), s.env, kMainCaption, 60000);
        ASSERT_FALSE(window.isEmpty()) << launcher.readAll().toStdString() << weston.Log();
        const qint64 pid = WindowPid(s.env, window);
        EXPECT_NE(MappedEndingIn(MappedFiles(pid), "/libqxcb.so"), "");
        // Once it has stopped changing.
        QImage last;
        const fs::path shot = s.work.path / "window.png";
        // A capture counts as settled when it equals the previous one. On timeout, last holds the
        // final capture, whether or not it settled.
        WaitUntil(
            [&] {
                RunProgram(QStringLiteral(RVT_IMPORT), {"-window", window, Q(shot)}, s.env);
                const QImage now(Q(shot));
                const bool settled = !now.isNull() && now == last;
                last = now;
                return settled;
            },
            20000);
        pictures.push_back(last);
        EndProcess(launcher, pid);
        const std::string said = launcher.readAll().toStdString();
        EXPECT_EQ(said.find("Could not find the Qt platform plugin"), std::string::npos) << said;
    }
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_FALSE(pictures[0].isNull());
    // The two windows must match pixel for pixel.
    EXPECT_TRUE(pictures[0] == pictures[1]) << "the disc's window differs from the installed program's";
}

}  // namespace
}  // namespace rvt::disc::test
