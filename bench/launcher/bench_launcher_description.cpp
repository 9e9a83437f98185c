// Filling the movie information window from a 100,000-line description,
// against one setPlainText of the same text into the same kind of box: the
// same number of rounds each, after one untimed round.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "benchsupport/Isolation.h"
#include "launcher/Form4.h"
#include "launcher/Launcher.h"
#include "platform/Dialogs.h"
#include "testsupport/Fakes.h"
#include "platform/Services.h"

namespace {

// Fill's check below compares the box's line count against this.
constexpr int kLines = 100000;

// The file on disk ends each line with CRLF, while text joins the same lines with a bare newline
// and none at the end, so both benchmarks load identical visible content.
struct Fixture {
    QTemporaryDir dir;
    std::string path;
    QString text;  // the same lines, as the box shows them
    rvt::TMovieDescriptor descriptor;

    Fixture() {
        path = dir.filePath(QStringLiteral("description.txt")).toStdString();
        std::ofstream out(path, std::ios::binary);
        std::string joined;
        static const char* const words[] = {"keeper", "lamp",  "fog",       "boat",  "tower", "night",
                                            "sea",    "light", "Gull Rock", "steps", "storm", "harbour"};
        for (int i = 0; i < kLines; ++i) {
            std::string line = "Line " + std::to_string(i + 1) + ":";
            for (int w = 0; w < 6 + i % 7; ++w) line += std::string(" ") + words[(i * 7 + w * 3) % 12];
            out << line << "\r\n";
            // A separator goes before every line but the first, so text has no trailing newline.
            if (i) joined += '\n';
            joined += line;
        }
        text = QString::fromStdString(joined);
        descriptor.Title = "The Lighthouse Keeper";
        descriptor.DescriptionFile = path;
    }
};

// These point at objects on main's stack and are set before the benchmarks run.
Fixture* g_fixture = nullptr;
rvt::launcher::TLauncher* g_ours = nullptr;
rvt::launcher::TLauncher* g_baseline = nullptr;
// Each timed round is also kept here, so main can print its own medians and ratio.
std::vector<double> g_fillMs, g_baselineMs;

void BM_FillMovieInformation(benchmark::State& state) {
    auto* form = g_ours->Form4;
    // Untimed round.
    form->Fill(g_fixture->descriptor);  // warm-up
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        form->Fill(g_fixture->descriptor);
        const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
        g_fillMs.push_back(ms);
        // With UseManualTime, this QElapsedTimer reading, in seconds, is what the library reports.
        state.SetIterationTime(ms / 1000);
        // A box holding every line has kLines - 1 newlines, hence the + 1.
        if (form->RichEdit1->toPlainText().count(QLatin1Char('\n')) + 1 != kLines) state.SkipWithError("lines missing");
    }
}

// The box comes from a second launcher, so neither benchmark starts from the other's document.
void BM_SetPlainTextBaseline(benchmark::State& state) {
    auto* box = g_baseline->Form4->DescriptionBox();
    box->setPlainText(g_fixture->text);  // warm-up
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        box->setPlainText(g_fixture->text);
        const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
        g_baselineMs.push_back(ms);
        state.SetIterationTime(ms / 1000);
    }
}

// Registered first, so the baseline runs first; both use 15 rounds.
BENCHMARK(BM_SetPlainTextBaseline)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillMovieInformation)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

// Averages the two middle elements; with 15 samples both indices are 7. Empty gives 0.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : (v[v.size() / 2] + v[(v.size() - 1) / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    rvt::bench::IsolateEnvironment();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    rvt::platform::FakeDialogs dialogs;
    rvt::platform::FakeShell shell;
    rvt::platform::FakeDesktopWindows windows;
    // Every dialog, shell and window call goes to the fakes.
    rvt::platform::Platform() = rvt::platform::Services{&dialogs, &shell, &windows};

    Fixture fixture;
    g_fixture = &fixture;
    // Both windows start in an empty folder and are shown, as in use.
    const QString old = QDir::currentPath();
    QDir::setCurrent(fixture.dir.path());
    rvt::launcher::TLauncher ours(rvt::platform::Platform());
    rvt::launcher::TLauncher baseline(rvt::platform::Platform());
    QDir::setCurrent(old);
    // Both are shown so that filling and setPlainText work on visible boxes.
    ours.Form4->show();
    baseline.Form4->show();
    g_ours = &ours;
    g_baseline = &baseline;

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // A benchmark filter can leave one series empty; then no ratio is printed.
    if (!g_fillMs.empty() && !g_baselineMs.empty()) {
        const double fill = Median(g_fillMs), base = Median(g_baselineMs);
        std::printf("description fill: baseline (one setPlainText of the same text) median %.1f ms, Form4 fill "
                    "median %.1f ms, ratio %.2f (goal <= 1.5, well under a second)\n",
                    base, fill, fill / base);
    }
    return 0;
}
