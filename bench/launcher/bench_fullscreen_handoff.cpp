// The full-screen step after the hand-off, with the real platform services:
// from the moment the timer fires until the player's full screen is
// confirmed, with mpv already up, under a private Xvfb with openbox and a
// private session bus. Once with mpv's media player interface on the bus,
// once without it (only the window manager can help). Between runs mpv is
// put back into a window through its own IPC socket; a player that does not
// go back is replaced by a fresh one and the run repeated. Medians are
// reported against the 100 ms goal.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "launcher/FullScreenHandOff.h"
#include "platform/CompositorWindows.h"
#include "platform/MediaPlayers.h"
#include "platform/Shell.h"
#include "platform/X11Windows.h"

namespace {

QTemporaryDir* g_work = nullptr;
QProcessEnvironment g_env;

bool WaitUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    return true;
}

void Stop(QProcess& p) {
    if (p.state() == QProcess::NotRunning) return;
    p.terminate();
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(5000);
    }
}

// mpv's JSON IPC: one command; waits (bounded) for its answer.
void MpvCommand(const QString& socket, const std::string& json) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray path = socket.toLocal8Bit();
    std::memcpy(addr.sun_path, path.constData(), std::min<std::size_t>(path.size(), sizeof addr.sun_path - 1));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        const std::string line = json + "\n";
        if (::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size())) {
            pollfd p{fd, POLLIN, 0};
            char buf[512];
            if (::poll(&p, 1, 2000) > 0) (void)::read(fd, buf, sizeof buf);
        }
    }
    ::close(fd);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : (v[v.size() / 2] + v[(v.size() - 1) / 2]) / 2;
}

void BM_FullScreenHandOff(benchmark::State& state) {
    const bool mpris = state.range(0) != 0;
    const int runs = static_cast<int>(state.range(1));
    rvt::platform::X11DesktopWindows windows;
    rvt::platform::MprisPlayers players;
    rvt::platform::RealShell shell;
    rvt::platform::KWinWindows compositor;
    if (!windows.Available() || !windows.WindowManagerRunning()) {
        state.SkipWithError("no X display with a window manager");
        return;
    }
    const QString movie = QStringLiteral(RVT_SAMPLE_DISC_DIR "/Video/lighthouse.avi");
    const QString socket = g_work->filePath(mpris ? QStringLiteral("mpv-a") : QStringLiteral("mpv-b"));

    rvt::launcher::PlayRecord record;
    record.moviePath = QDir(movie).canonicalPath().toStdString();
    rvt::launcher::SnapshotWindows(windows, record);

    // A player of our own; started afresh whenever it cannot be put back
    // into a window, so that no series is lost to one stubborn reset.
    QProcess mpv;
    rvt::platform::WindowId player = 0;
    const auto startPlayer = [&]() -> bool {
        Stop(mpv);
        QFile::remove(socket);
        mpv.setProcessEnvironment(g_env);
        QStringList args = {"--player-operation-mode=pseudo-gui", "--input-ipc-server=" + socket};
        if (!mpris) args << "--load-scripts=no";
        args << "--" << QUrl::fromLocalFile(movie).toString();
        mpv.start(QStringLiteral(RVT_MPV), args);
        if (!mpv.waitForStarted(10000)) return false;
        record.started = {rvt::platform::ProcessId(mpv.processId())};
        player = 0;
        WaitUntil(
            [&] {
                for (const auto& w : windows.ClientWindows())
                    if (w.pid == record.started[0]) player = w.id;
                return player != 0;
            },
            15000);
        if (mpris)
            WaitUntil(
                [&] {
                    for (const auto& name : players.PlayerNames(500))
                        if (players.NameOwner(name, 500) == record.started[0]) return true;
                    return false;
                },
                15000);
        return player != 0;
    };
    if (!startPlayer()) {
        Stop(mpv);
        state.SkipWithError("mpv's window never came");
        return;
    }
    int restarts = 0;

    std::vector<double> confirmed, total, onScreen;
    for (auto _ : state) {
        for (int i = 0; i < runs + 1; ++i) {
            MpvCommand(socket, R"({"command": ["set_property", "fullscreen", false]})");
            if (!WaitUntil([&] { return !windows.IsFullScreen(player); }, 5000)) {
                // Back into a window it would not go: a fresh player, and the
                // run again (a fresh player also needs its warm-up look).
                if (++restarts > 5 || !startPlayer()) break;
                i = i == 0 ? -1 : i - 1;
                continue;
            }
            QThread::msleep(200);  // let the window settle before the next request
            QElapsedTimer t;
            t.start();
            const auto result =
                rvt::launcher::FullScreenHandOff(players, windows, compositor, shell, record,
                                                 QCoreApplication::applicationPid())
                    .Run();
            const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
            // The player's own request reaches the window manager a moment later.
            const bool shown = WaitUntil([&] { return windows.IsFullScreen(player); }, 5000);
            const double shownMs = static_cast<double>(t.nsecsElapsed()) / 1e6;
            if (i == 0) continue;  // a warm-up: the bus connection is made on the first look
            onScreen.push_back(shown ? shownMs : -1);
            const bool ok = result.outcome == rvt::launcher::FullScreenOutcome::PlayerConfirmed ||
                            result.outcome == rvt::launcher::FullScreenOutcome::WindowConfirmed;
            confirmed.push_back(ok ? static_cast<double>(result.confirmedAfterMs) : -1);
            total.push_back(ms);
        }
    }
    Stop(mpv);
    if (confirmed.size() != static_cast<std::size_t>(runs) || std::count(confirmed.begin(), confirmed.end(), -1.0)) {
        state.SkipWithError("a run was not confirmed");
        return;
    }
    const double c = Median(confirmed), tot = Median(total);
    state.counters["confirmed_median_ms"] = c;
    state.counters["handoff_total_median_ms"] = tot;
    state.counters["ratio_to_goal"] = c / 100.0;
    state.counters["player_restarts"] = restarts;
    std::printf("full screen %s: timer to confirmed median %.0f ms (%.2f of the 100 ms goal, max %.0f ms); "
                "the step took %.0f ms in all, the window showed full screen after %.0f ms (medians); "
                "%d fresh players after a failed reset\n",
                mpris ? "through the session bus" : "through the window manager", c, c / 100.0,
                *std::max_element(confirmed.begin(), confirmed.end()), tot, Median(onScreen), restarts);
}
BENCHMARK(BM_FullScreenHandOff)
    ->ArgNames({"mpris", "runs"})
    ->Args({1, 15})
    ->Args({0, 15})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

QString StartAndReadLine(QProcess& p, const QString& program, const QStringList& args) {
    p.setProcessEnvironment(g_env);
    p.start(program, args);
    QByteArray out;
    while (!out.contains('\n') && p.waitForReadyRead(15000)) out += p.readAllStandardOutput();
    return out.contains('\n') ? QString::fromLatin1(out.left(out.indexOf('\n')).trimmed()) : QString();
}

}  // namespace

int main(int argc, char** argv) {
    // Home, configuration, data, cache, state, runtime and temporary folders
    // of its own, beside the program in the build tree: nothing reaches the
    // user's home or /tmp.
    const QString base = QFileInfo(QString::fromLocal8Bit(argv[0])).absolutePath() + QStringLiteral("/bench-scratch");
    QDir().mkpath(base);
    QTemporaryDir work(base + QStringLiteral("/fullscreen-XXXXXX"));
    g_work = &work;
    for (const char* dir : {"home", "config/mpv", "data", "cache", "state", "runtime", "tmp"})
        QDir().mkpath(work.filePath(QString::fromLatin1(dir)));
    QFile conf(work.filePath(QStringLiteral("config/mpv/mpv.conf")));
    conf.open(QIODevice::WriteOnly);
    conf.write("vo=x11\nao=null\nkeep-open=yes\n");
    conf.close();
    QFile::setPermissions(work.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    g_env = QProcessEnvironment::systemEnvironment();
    g_env.insert("HOME", work.filePath("home"));
    g_env.insert("XDG_CONFIG_HOME", work.filePath("config"));
    g_env.insert("XDG_DATA_HOME", work.filePath("data"));
    g_env.insert("XDG_CACHE_HOME", work.filePath("cache"));
    g_env.insert("XDG_STATE_HOME", work.filePath("state"));
    g_env.insert("XDG_RUNTIME_DIR", work.filePath("runtime"));
    g_env.insert("TMPDIR", work.filePath("tmp"));
    g_env.remove("DBUS_SESSION_BUS_ADDRESS");
    g_env.remove("WAYLAND_DISPLAY");

    QProcess xvfb, bus, wm;
    const QString display =
        StartAndReadLine(xvfb, QStringLiteral(RVT_XVFB),
                         {"-displayfd", "1", "-noreset", "-nolisten", "tcp", "-screen", "0", "1024x768x24"});
    if (display.isEmpty()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    g_env.insert("DISPLAY", ":" + display);
    const QString address = StartAndReadLine(bus, QStringLiteral(RVT_DBUS_DAEMON),
                                             {"--session", "--nofork", "--print-address=1",
                                              "--address=unix:path=" + work.filePath(QStringLiteral("runtime/bus"))});
    g_env.insert("DBUS_SESSION_BUS_ADDRESS", address);
    wm.setProcessEnvironment(g_env);
    wm.start(QStringLiteral(RVT_OPENBOX), {QStringLiteral("--sm-disable")});
    for (const QString& name : g_env.keys()) qputenv(name.toLocal8Bit(), g_env.value(name).toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    {
        QApplication app(argc, argv);
        rvt::platform::X11DesktopWindows probe;
        if (address.isEmpty() || !WaitUntil([&] { return probe.WindowManagerRunning(); }, 15000)) {
            std::fprintf(stderr, "the session bus or the window manager did not start\n");
        } else {
            benchmark::Initialize(&argc, argv);
            benchmark::RunSpecifiedBenchmarks();
            benchmark::Shutdown();
        }
    }
    for (QProcess* p : {&wm, &bus, &xvfb}) Stop(*p);
    return 0;
}
