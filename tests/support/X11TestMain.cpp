// The main of the X11 test programs: runs their tests against a private Xvfb,
// optionally managed by a window manager: PROGRAM --xvfb=PATH [--wm=PATH]
// [gtest flags].
#include "testsupport/X11TestMain.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QProcess>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/X11Windows.h"
#include "testsupport/PrivateX.h"

// Set when --wm is given, so tests can tell whether a window manager is managing their windows.
bool g_withWindowManager = false;

namespace rvt::test {

// Runs xprop on the window and reads the first three comma-separated numbers after '='. The output
// "= 0x3, 0x4, 0xa, ..." gives {3, 4, 10}. xprop failing or taking over 10 s, or fewer than three
// numbers, gives nullopt.
std::optional<platform::MotifHints> MotifHintsOf(unsigned long long windowId) {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"),
                {QStringLiteral("-id"), QString::number(windowId), QStringLiteral("_MOTIF_WM_HINTS")});
    if (!xprop.waitForFinished(10000) || xprop.exitCode() != 0) return std::nullopt;
    // "_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x3, 0x4, 0xa, 0x0, 0x0"
    const QString out = QString::fromLocal8Bit(xprop.readAllStandardOutput());
    const qsizetype eq = out.indexOf(QLatin1Char('='));
    if (eq < 0) return std::nullopt;
    const QStringList items = out.mid(eq + 1).split(QLatin1Char(','));
    if (items.size() < 3) return std::nullopt;
    unsigned long values[3] = {};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        // Base 0 lets toULong read the 0x-prefixed hex that xprop prints.
        values[i] = items[i].trimmed().toULong(&ok, 0);
        if (!ok) return std::nullopt;
    }
    return platform::MotifHints{values[0], values[1], values[2]};
}

}  // namespace rvt::test

namespace {

// argv points into args' strings, which stay alive in the child up to exec.
pid_t Spawn(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlive the tests
        // Closes inherited descriptors 3 to 1023, so the child keeps no pipes or X connection of
        // the tests.
        for (int fd = 3; fd < 1024; ++fd) ::close(fd);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return pid;
}

// Sends SIGTERM and polls up to 200 times 10 ms, about 2 s, then kills and reaps. A pid of 0 or
// less does nothing, so Stop(-1) is harmless when no window manager was started.
void Stop(pid_t pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 200; ++i) {
        if (::waitpid(pid, &status, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
}

}  // namespace

int main(int argc, char** argv) {
    std::string xvfb, wm;
    std::vector<char*> rest{argv[0]};
    // --xvfb= and --wm= are removed, and the remaining arguments go to GoogleTest.
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--xvfb=", 7) == 0)
            xvfb = argv[i] + 7;
        else if (std::strncmp(argv[i], "--wm=", 5) == 0)
            wm = argv[i] + 5;
        else
            rest.push_back(argv[i]);
    }
    // InitGoogleTest rewrites both the count and the array, so it works on copies, not argc.
    int restCount = int(rest.size());
    ::testing::InitGoogleTest(&restCount, rest.data());
    if (xvfb.empty()) {
        std::fprintf(stderr, "usage: %s --xvfb=PATH [--wm=PATH]\n", argv[0]);
        return 2;
    }
    // An empty display name means the server failed. Failure() gives the reason.
    rvt::test::PrivateX x(xvfb);
    if (x.Display().empty()) {
        std::fprintf(stderr, "%s\n", x.Failure().c_str());
        return 1;
    }
    pid_t wmPid = -1;
    ::setenv("DISPLAY", x.Display().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    if (!wm.empty()) {
        // The window manager runs straight from its path, since execv does not search PATH.
        wmPid = Spawn({wm, "--sm-disable"});
        g_withWindowManager = true;
        // Qt reads the window manager's properties once at start: let it
        // announce itself before Qt connects.
        for (int i = 0; i < 500; ++i) {
            // Polls up to 500 times 20 ms, about 10 s, for the root's supporting-WM property. The
            // loop then moves on regardless.
            if (std::system("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'") == 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    int result = 1;
    {
        // Qt sees only the program name, since GoogleTest took the other flags.
        int qargc = 1;
        QApplication app(qargc, argv);
        rvt::platform::X11DesktopWindows probe;
        bool ready = probe.Available();
        if (ready && g_withWindowManager) {
            ready = false;
            // Waits up to 1000 times 10 ms for the window manager to be seen.
            for (int i = 0; i < 1000 && !ready; ++i) {
                ready = probe.WindowManagerRunning();
                if (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        if (ready) {
            // The window manager announces itself before it is done starting,
            // and a window mapped in that moment can be lost: show a first
            // window, again if need be, until one really appears.
            QWidget first;
            first.setWindowTitle("first");
            first.resize(50, 50);
            ready = false;
            // Up to 10 show attempts, each polled 100 times every 10 ms for exposure.
            for (int attempt = 0; attempt < 10 && !ready; ++attempt) {
                first.hide();
                first.show();
                for (int i = 0; i < 100 && !ready; ++i) {
                    QCoreApplication::processEvents();
                    ready = first.windowHandle() && first.windowHandle()->isExposed();
                    if (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
            }
        }
        if (!ready)
            std::fprintf(stderr, "X server or window manager not ready\n");
        else
            result = RUN_ALL_TESTS();
    }
    // Runs after QApplication is gone, so Qt's connection is closed before the window manager
    // stops.
    Stop(wmPid);
    return result;
}
