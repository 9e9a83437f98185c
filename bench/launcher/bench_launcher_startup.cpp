// Start-up time under Xvfb: from process start until the main window is
// mapped and painted, for RVTLauncher on the sample disc (codec present)
// against a minimal Qt program showing an empty window of the same size.
// The runs alternate between the two programs; medians are reported.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "benchsupport/Isolation.h"
#include "platform/X11Windows.h"
#include "testsupport/PrivateX.h"

namespace {

QString g_display;
QTemporaryDir* g_wine = nullptr;

struct Program {
    QString path;
    QString title;
    QString workingDir;
    QStringList arguments = {};
};

// CPU time the process has used so far, in milliseconds (0 when unknown).
double CpuMs(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/schedstat").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    return f.readAll().split(' ').value(0).toDouble() / 1e6;
}

struct Sample {
    double wallMs = -1;   // until mapped and painted; negative when it never was
    double cpuMs = 0;     // CPU its main thread used by then
    double allCpuMs = 0;  // CPU of all its threads, until it was ended right after
};

// CPU used by the children this process has waited for, in milliseconds.
double ChildrenCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Time until a window titled `p.title` shows the background colour at (3, 3).
Sample TimeToPaintedWindow(rvt::platform::X11DesktopWindows& windows, const Program& p) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), g_display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("WINEPREFIX"), g_wine->path());
    QProcess proc;
    proc.setProcessEnvironment(env);
    proc.setWorkingDirectory(p.workingDir);
    proc.setStandardOutputFile(QProcess::nullDevice());
    proc.setStandardErrorFile(QProcess::nullDevice());
    const double childrenBefore = ChildrenCpuMs();
    QElapsedTimer clock;
    clock.start();
    proc.start(p.path, p.arguments);
    Sample sample;
    const std::string title = p.title.toStdString();
    rvt::platform::WindowId id = 0;
    while (clock.elapsed() < 20000) {
        if (!id) id = windows.FindWindowByTitle(title);
        if (id) {
            const QImage px = QGuiApplication::primaryScreen()->grabWindow(WId(id), 3, 3, 1, 1).toImage();
            if (!px.isNull() && QColor(px.pixel(0, 0)) == QColor(0, 0, 0x7D)) {
                sample.wallMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
                sample.cpuMs = CpuMs(proc.processId());
                break;
            }
        }
        QThread::msleep(2);  // polling harder would take CPU from the programs measured
    }
    proc.terminate();
    if (!proc.waitForFinished(5000)) {
        proc.kill();
        proc.waitForFinished(5000);
    }
    sample.allCpuMs = ChildrenCpuMs() - childrenBefore;
    return sample;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : (v[v.size() / 2] + v[(v.size() - 1) / 2]) / 2;
}

void BM_StartupLauncherVsEmptyWindow(benchmark::State& state) {
    rvt::platform::X11DesktopWindows windows;
    if (!windows.Available()) {
        state.SkipWithError("no X display");
        return;
    }
    const Program baseline{QStringLiteral(RVT_EMPTY_WINDOW), QStringLiteral("RVT empty window"), QDir::tempPath()};
    // $RVT_LAUNCHER_PATH measures another launcher instead, a disc's say.
    const Program launcher{qEnvironmentVariable("RVT_LAUNCHER_PATH", QStringLiteral(RVT_LAUNCHER)),
                           QStringLiteral("Kelpa launching system V1.1"), QStringLiteral(RVT_SAMPLE_DISC_DIR)};
    // The text baseline of the CPU goal: the same window with one line of
    // text in the title's font.
    const Program labelled{QStringLiteral(RVT_EMPTY_WINDOW),
                           QStringLiteral("RVT empty window"),
                           QDir::tempPath(),
                           {QStringLiteral("--label")}};
    // Another build's launcher, when $RVT_REFERENCE_LAUNCHER names one (an
    // earlier commit's, say): measured in the same runs, for a ratio.
    const QString referencePath = qEnvironmentVariable("RVT_REFERENCE_LAUNCHER");
    const Program reference{referencePath, launcher.title, launcher.workingDir};
    std::vector<double> referenceCpu, referenceAll;
    const int runs = static_cast<int>(state.range(0));
    std::vector<double> base, ours, baseCpu, oursCpu, label, labelCpu, oursAll, labelAll;
    // One warm-up of each: libraries and fonts into the page cache.
    TimeToPaintedWindow(windows, baseline);
    TimeToPaintedWindow(windows, launcher);
    TimeToPaintedWindow(windows, labelled);
    if (!referencePath.isEmpty()) TimeToPaintedWindow(windows, reference);
    for (auto _ : state) {
        for (int i = 0; i < runs; ++i) {
            const Sample b = TimeToPaintedWindow(windows, baseline);
            const Sample o = TimeToPaintedWindow(windows, launcher);
            const Sample l = TimeToPaintedWindow(windows, labelled);
            base.push_back(b.wallMs);
            baseCpu.push_back(b.cpuMs);
            ours.push_back(o.wallMs);
            oursCpu.push_back(o.cpuMs);
            label.push_back(l.wallMs);
            labelCpu.push_back(l.cpuMs);
            oursAll.push_back(o.allCpuMs);
            labelAll.push_back(l.allCpuMs);
            if (!referencePath.isEmpty()) {
                const Sample r = TimeToPaintedWindow(windows, reference);
                referenceCpu.push_back(r.cpuMs);
                referenceAll.push_back(r.allCpuMs);
            }
        }
    }
    if (std::count(base.begin(), base.end(), -1.0) || std::count(ours.begin(), ours.end(), -1.0) ||
        std::count(label.begin(), label.end(), -1.0)) {
        state.SkipWithError("a window never appeared painted");
        return;
    }
    const double b = Median(base), o = Median(ours);
    state.counters["baseline_median_ms"] = b;
    state.counters["launcher_median_ms"] = o;
    state.counters["ratio"] = o / b;
    // CPU used until painted: the same comparison without the machine's load.
    const double bc = Median(baseCpu), oc = Median(oursCpu);
    state.counters["baseline_cpu_ms"] = bc;
    state.counters["launcher_cpu_ms"] = oc;
    std::printf("start-up: empty window median %.1f ms, RVTLauncher median %.1f ms, ratio %.2f (goal <= 1.3)\n", b, o,
                o / b);
    std::printf("          CPU used until painted: empty window %.1f ms, RVTLauncher %.1f ms, ratio %.2f\n", bc, oc,
                bc > 0 ? oc / bc : 0.0);
    const double l = Median(label), lc = Median(labelCpu);
    state.counters["label_window_median_ms"] = l;
    state.counters["label_window_cpu_ms"] = lc;
    state.counters["cpu_ratio_to_label"] = lc > 0 ? oc / lc : 0.0;
    std::printf("          the text baseline (the empty window with one line of title text): median %.1f ms,\n"
                "          CPU %.1f ms; RVTLauncher is %.2f times its time and %.2f times its CPU (goal <= 1.10)\n",
                l, lc, o / l, lc > 0 ? oc / lc : 0.0);
    // All threads, until ended right after the paint (what runs just after
    // it, deferred on purpose, counts here too).
    const double oa = Median(oursAll), la = Median(labelAll);
    std::printf("          CPU of all threads until ended: text baseline %.1f ms, RVTLauncher %.1f ms, ratio %.2f\n",
                la, oa, la > 0 ? oa / la : 0.0);
    if (!referenceCpu.empty()) {
        const double rc = Median(referenceCpu), ra = Median(referenceAll);
        std::printf("          the reference launcher (%s): CPU %.1f ms (%.2f times the text baseline's), all\n"
                    "          threads %.1f ms (%.2f times); RVTLauncher uses %.2f and %.2f times its figures\n",
                    qPrintable(referencePath), rc, lc > 0 ? rc / lc : 0.0, ra, la > 0 ? ra / la : 0.0,
                    rc > 0 ? oc / rc : 0.0, ra > 0 ? oa / ra : 0.0);
    }
}
BENCHMARK(BM_StartupLauncherVsEmptyWindow)->Arg(21)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    rvt::bench::IsolateEnvironment();
    rvt::test::PrivateX x(RVT_XVFB);
    g_display = QString::fromStdString(x.Display());
    if (g_display.isEmpty()) {
        std::fprintf(stderr, "%s\n", x.Failure().c_str());
        return 1;
    }
    qputenv("DISPLAY", g_display.toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    int result = 0;
    {
        QGuiApplication app(argc, argv);
        // The codec is present, so no question holds up the main window.
        QTemporaryDir wine;
        QDir().mkpath(wine.filePath(QStringLiteral("drive_c/windows/system")));
        QFile codec(wine.filePath(QStringLiteral("drive_c/windows/system/Kelpac32.dll")));
        codec.open(QIODevice::WriteOnly);
        codec.close();
        g_wine = &wine;
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        g_wine = nullptr;
    }
    return result;
}
