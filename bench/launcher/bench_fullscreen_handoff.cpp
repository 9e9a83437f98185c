// The full-screen step after the hand-off, with the real platform services:
// from the moment the timer fires until the player's full screen is
// confirmed, with mpv already up, under a private Xvfb with openbox and a
// private session bus. Once with mpv's media player interface on the bus,
// once without it (only the window manager can help). The baseline, in the
// same rounds: mpv asked through its own IPC socket, until the window shows
// full screen. Between requests mpv is put back into a window through that
// socket; a player that does not go back is replaced by a fresh one and the
// round repeated after a warm-up. Medians are reported, and the confirmation
// against the 100 ms goal.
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
#include <filesystem>
#include <functional>
#include <vector>

#include "benchsupport/Isolation.h"
#include "launcher/core/FullScreenHandOff.h"
#include "platform/CompositorWindows.h"
#include "platform/MediaPlayers.h"
#include "platform/Shell.h"
#include "platform/X11Windows.h"
#include "testsupport/PrivateX.h"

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
    // Back into a window; a player that will not go is replaced by a fresh
    // one, whose first round is a warm-up again.
    int restarts = 0;
    bool warm = false;
    const auto intoWindow = [&]() -> bool {
        MpvCommand(socket, R"({"command": ["set_property", "fullscreen", false]})");
        if (!WaitUntil([&] { return !windows.IsFullScreen(player); }, 5000)) {
            warm = false;
            if (++restarts > 5 || !startPlayer()) return false;
        }
        QThread::msleep(200);  // let the window settle before the next request
        return true;
    };

    // Each round: our step, timed until it confirms the full screen, then the
    // baseline, mpv's own full screen asked through its IPC socket, timed
    // until the window manager shows the window full screen. The first round
    // of each player is discarded.
    std::vector<double> confirmed, total, onScreen, direct;
    for (auto _ : state) {
        while (static_cast<int>(confirmed.size()) < runs) {
            const int restartsBefore = restarts;
            if (!intoWindow()) break;
            QElapsedTimer t;
            t.start();
            const auto result = rvt::launcher::FullScreenHandOff(players, windows, compositor, shell, record,
                                                                 QCoreApplication::applicationPid())
                                    .Run();
            const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
            // The player's own request reaches the window manager a moment later.
            const bool shown = WaitUntil([&] { return windows.IsFullScreen(player); }, 5000);
            const double shownMs = static_cast<double>(t.nsecsElapsed()) / 1e6;

            if (!intoWindow()) break;
            t.restart();
            MpvCommand(socket, R"({"command": ["set_property", "fullscreen", true]})");
            const bool directShown = WaitUntil([&] { return windows.IsFullScreen(player); }, 5000);
            const double directMs = static_cast<double>(t.nsecsElapsed()) / 1e6;

            if (restarts != restartsBefore) continue;  // a fresh player came between: its warm-up follows
            if (!warm) {
                warm = true;  // the bus connection and the player's first full screen
                continue;
            }
            onScreen.push_back(shown ? shownMs : -1);
            direct.push_back(directShown ? directMs : -1);
            const bool ok = result.outcome == rvt::launcher::FullScreenOutcome::PlayerConfirmed ||
                            result.outcome == rvt::launcher::FullScreenOutcome::WindowConfirmed;
            confirmed.push_back(ok ? static_cast<double>(result.confirmedAfterMs) : -1);
            total.push_back(ms);
        }
    }
    Stop(mpv);
    if (confirmed.size() != static_cast<std::size_t>(runs) || std::count(confirmed.begin(), confirmed.end(), -1.0) ||
        std::count(onScreen.begin(), onScreen.end(), -1.0) || std::count(direct.begin(), direct.end(), -1.0)) {
        state.SkipWithError("a run was not confirmed or never showed full screen");
        return;
    }
    const double c = Median(confirmed), tot = Median(total), shown = Median(onScreen), base = Median(direct);
    state.counters["confirmed_median_ms"] = c;
    state.counters["handoff_total_median_ms"] = tot;
    state.counters["shown_median_ms"] = shown;
    state.counters["baseline_shown_median_ms"] = base;
    state.counters["ratio_to_baseline"] = c / base;
    state.counters["ratio_to_goal"] = c / 100.0;
    state.counters["player_restarts"] = restarts;
    std::printf("full screen %s, %d rounds each after a discarded one (medians):\n"
                "  ours, from the timer until the step confirmed it (%s): %.0f ms (max %.0f ms, %.2f of the 100 ms "
                "goal)\n"
                "  baseline, mpv asked through its IPC socket until the window showed full screen: %.0f ms\n"
                "  ratio %.2f\n"
                "  the step returned after %.0f ms (a window it confirmed itself is looked at again a second later); "
                "the window showed full screen %.0f ms after the timer, looked for once the step returned; %d fresh "
                "players after a failed reset\n",
                mpris ? "through the session bus" : "through the window manager", runs,
                mpris ? "the player's own report" : "the window's state", c,
                *std::max_element(confirmed.begin(), confirmed.end()), c / 100.0, base, c / base, tot, shown, restarts);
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
    // Home, XDG, runtime and temporary folders of its own in the build tree;
    // the session bus is a private one, started below.
    const std::filesystem::path home = rvt::bench::IsolateEnvironment();
    QDir().mkpath(QString::fromStdString((home / "config/mpv").string()));
    QFile conf(QString::fromStdString((home / "config/mpv/mpv.conf").string()));
    conf.open(QIODevice::WriteOnly | QIODevice::Truncate);
    conf.write("vo=x11\nao=null\nkeep-open=yes\n");
    conf.close();
    // The sockets of this run.
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/fullscreen-XXXXXX"));
    g_work = &work;
    g_env = QProcessEnvironment::systemEnvironment();
    g_env.remove("WAYLAND_DISPLAY");

    rvt::test::PrivateX x(RVT_XVFB);
    if (x.Display().empty()) {
        std::fprintf(stderr, "%s\n", x.Failure().c_str());
        return 1;
    }
    g_env.insert("DISPLAY", QString::fromStdString(x.Display()));
    QProcess bus, wm;
    const QString address = StartAndReadLine(
        bus, QStringLiteral(RVT_DBUS_DAEMON),
        {"--session", "--nofork", "--print-address=1", "--address=unix:path=" + work.filePath(QStringLiteral("bus"))});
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
    for (QProcess* p : {&wm, &bus}) Stop(*p);
    return 0;
}
