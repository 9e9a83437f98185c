// For each desktop and player (the cells of the end-to-end tests): the time
// from the designed hand-off to the player's full screen, with the built
// launcher on a headless desktop. The hand-off fires 8000 ms after the click
// on Play; from a moment before it, the window system or the player is asked
// every few milliseconds until it shows the movie full screen. A player that
// started full screen (its own option) reads 0. Each cell runs
// RVT_BENCH_RUNS times (default 3) on a fresh desktop; medians and the
// worst run are printed, and the time each look takes (the resolution).
// There is no other program to measure against unless another build's
// launcher is named (RVT_REFERENCE_LAUNCHER=OTHER/RVTLauncher, an earlier
// commit's, say): then each cell runs both, alternating, after one untimed
// run of each, and prints ours / the reference's median.
//
//     build/bin/bench_desktops_fullscreen [CELL...]
#include <sys/prctl.h>

#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Desktops.h"
#include "benchsupport/Isolation.h"

using namespace rvt::desktops;

namespace {

struct Cell {
    const char* name;
    Desktop desktop;
    Player player;
    Evidence evidence;
};

const Cell kCells[] = {
    {"GnomeWaylandTotem", Desktop::GnomeWayland, Player::Totem, Evidence::X11State},
    {"GnomeWaylandCelluloid", Desktop::GnomeWayland, Player::Celluloid, Evidence::Mpris},
    {"GnomeWaylandHaruna", Desktop::GnomeWayland, Player::Haruna, Evidence::X11State},
    {"GnomeWaylandMpv", Desktop::GnomeWayland, Player::Mpv, Evidence::MpvState},
    {"KdeWaylandTotem", Desktop::KdeWayland, Player::Totem, Evidence::KWinScript},
    {"KdeWaylandCelluloid", Desktop::KdeWayland, Player::Celluloid, Evidence::KWinScript},
    {"KdeWaylandHaruna", Desktop::KdeWayland, Player::Haruna, Evidence::KWinScript},
    {"KdeWaylandMpv", Desktop::KdeWayland, Player::Mpv, Evidence::KWinScript},
    {"GnomeX11Totem", Desktop::GnomeX11, Player::Totem, Evidence::X11State},
    {"GnomeX11Celluloid", Desktop::GnomeX11, Player::Celluloid, Evidence::X11State},
    {"GnomeX11Haruna", Desktop::GnomeX11, Player::Haruna, Evidence::X11State},
    {"GnomeX11Mpv", Desktop::GnomeX11, Player::Mpv, Evidence::X11State},
};

constexpr qint64 kHandOffMs = 8000;

double Median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return (v[v.size() / 2] + v[(v.size() - 1) / 2]) / 2;
}

struct RunResult {
    double fullAfterMs = -1;  // from the hand-off; -1 never
    double lookMs = 0;        // how long one look took
    std::string failure;
};

RunResult OneRun(const Cell& c, const QString& program) {
    RunResult r;
    DesktopSession s(c.desktop);
    if (!s.Ready()) return r.failure = s.Failure(), r;
    if (const std::string cold = WarmUp(s, c.player); !cold.empty()) return r.failure = cold, r;
    UsePlayer(s, c.player);
    Launcher launcher(s, program);
    if (const std::string f = launcher.StartAndClickPlay(); !f.empty()) return r.failure = f, r;
    // Up to a moment before the hand-off: was it full screen already?
    WaitFor([&] { return launcher.clicked.elapsed() >= kHandOffMs - 300; }, 15000);
    bool full = false;
    std::string seen;
    int looks = 0;
    QElapsedTimer looking;
    looking.start();
    while (launcher.clicked.elapsed() < kHandOffMs + 6000) {
        const qint64 at = launcher.clicked.elapsed();
        seen = Look(s, c.evidence, &full);
        ++looks;
        if (full) {
            r.fullAfterMs = double(std::max<qint64>(0, at - kHandOffMs));
            break;
        }
        QCoreApplication::processEvents();
    }
    r.lookMs = looks ? double(looking.elapsed()) / looks : 0;
    if (!full) r.failure = "never full screen: " + seen;
    launcher.process.waitForFinished(15000);
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    // Home, XDG, runtime and temporary folders of its own in the build tree
    // (each desktop's scratch folders are made under its TMPDIR), so that
    // nothing lands in the user's home or /tmp.
    rvt::bench::IsolateEnvironment();
    QCoreApplication app(argc, argv);
    const int runs =
        std::max(1, std::atoi(qgetenv("RVT_BENCH_RUNS").isEmpty() ? "3" : qgetenv("RVT_BENCH_RUNS").constData()));
    const QString ours = QStringLiteral(RVT_LAUNCHER), reference = qEnvironmentVariable("RVT_REFERENCE_LAUNCHER");
    std::vector<std::string> wanted(argv + 1, argv + argc);
    std::printf("%-22s %8s %8s %8s %s\n", "cell", "median", "worst", "look", "(ms from the hand-off to full screen)");
    if (reference.isEmpty())
        std::printf("(no baseline: RVT_REFERENCE_LAUNCHER names another build's launcher to measure against)\n");
    else
        std::printf("(baseline: the reference launcher %s, in the same runs)\n", qPrintable(reference));
    struct Series {
        std::vector<double> times, looks;
        std::string failure;
        void Add(const RunResult& r) {
            if (!r.failure.empty()) {
                failure = r.failure;
                return;
            }
            times.push_back(r.fullAfterMs);
            looks.push_back(r.lookMs);
        }
    };
    int failures = 0;
    const auto print = [&](const std::string& name, const Series& series) {
        if (series.times.empty()) {
            ++failures;
            std::printf("%-22s failed: %s\n", name.c_str(), series.failure.c_str());
            return false;
        }
        std::printf("%-22s %8.0f %8.0f %8.0f %d of %d runs%s%s\n", name.c_str(), Median(series.times),
                    *std::max_element(series.times.begin(), series.times.end()), Median(series.looks),
                    int(series.times.size()), runs,
                    series.failure.empty() ? "" : "; a failed run: ", series.failure.c_str());
        return true;
    };
    for (const Cell& c : kCells) {
        if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), c.name) == wanted.end()) continue;
        Series mine, theirs;
        if (!reference.isEmpty()) {
            OneRun(c, ours);  // warm-ups, discarded
            OneRun(c, reference);
        }
        for (int i = 0; i < runs; ++i) {
            mine.Add(OneRun(c, ours));
            if (!reference.isEmpty()) theirs.Add(OneRun(c, reference));
        }
        const bool measured = print(c.name, mine);
        if (!reference.isEmpty() && print("  reference", theirs) && measured) {
            const double o = Median(mine.times), b = Median(theirs.times);
            if (b > 0)
                std::printf("  ratio %.2f (ours / the reference's median)\n", o / b);
            else
                std::printf("  ratio - (the reference's median is 0 ms; ours %.0f ms)\n", o);
        }
        std::fflush(stdout);
    }
    return failures == 0 ? 0 : 1;
}
