/*
 * Runs the benchmarks the command line selects through a console reporter that also keeps, per
 * benchmark name, the CPU time per iteration of each repetition and any error message. Once
 * RunSpecifiedBenchmarks returns, the Recorder's maps are complete, and each comparison prints the
 * median of ours over the median of its baseline. A comparison is skipped when either side has no
 * measurement, as happens under a filter or when that side failed.
 */
#include "benchsupport/Ratios.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>

namespace rvt::bench {

namespace {

// An entry is created only right before its first successful repetition is pushed, so seconds is
// never empty when Median reads it.
struct Measured {
    std::vector<double> seconds;  // CPU per iteration, one entry per repetition
    benchmark::IterationCount iterations = 0;
    bool uneven = false;  // repetitions with different counts
};

// The console table as usual, and each run's CPU time per iteration kept by
// name: on this shared machine the wall time mostly measures the others.
class Recorder : public benchmark::ConsoleReporter {
public:
    explicit Recorder(OutputOptions options) : ConsoleReporter(options) {}

    // Aggregate rows that repetitions produce are skipped: only plain iteration runs are kept,
    // named by function and arguments joined with a slash to match the strings in Comparison.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration) continue;
            const std::string name =
                run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args);
            if (run.error_occurred) {
                failed[name] = run.error_message;
                continue;
            }
            if (run.iterations <= 0) continue;
            Measured& m = measured[name];
            // iterations holds the latest count; a repetition whose count differs from the one
            // before marks the entry uneven, which the ratio line then reports.
            if (m.iterations != 0 && m.iterations != run.iterations) m.uneven = true;
            m.iterations = run.iterations;
            m.seconds.push_back(run.cpu_accumulated_time / static_cast<double>(run.iterations));
        }
    }

    std::map<std::string, Measured> measured;
    std::map<std::string, std::string> failed;
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    // Averages the two middle elements: for four values, indices 2 and 1; for three, both indices
    // are 1, the middle one.
    return (v[v.size() / 2] + v[(v.size() - 1) / 2]) / 2;
}

// Seconds in a unit that keeps three figures readable.
std::string Readable(double s) {
    char buf[32];
    // E.g. 0.00421 s prints as "4.21 ms" and 2.5e-5 s as "25 us".
    if (s >= 1)
        std::snprintf(buf, sizeof buf, "%.3g s", s);
    else if (s >= 1e-3)
        std::snprintf(buf, sizeof buf, "%.3g ms", s * 1e3);
    else
        std::snprintf(buf, sizeof buf, "%.3g us", s * 1e6);
    return buf;
}

}  // namespace

int RunAndCompare(int argc, char** argv, const std::vector<Comparison>& comparisons) {
    benchmark::Initialize(&argc, argv);
    // Stops with status 1 on flags the library did not consume, before any benchmark runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Recorder recorder(::isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_Color
                                              : benchmark::ConsoleReporter::OO_None);
    benchmark::RunSpecifiedBenchmarks(&recorder);
    benchmark::Shutdown();

    bool header = false;
    for (const Comparison& c : comparisons) {
        const auto ours = recorder.measured.find(c.ours);
        const auto base = recorder.measured.find(c.baseline);
        if (ours == recorder.measured.end() || base == recorder.measured.end()) continue;  // filtered out
        if (!header) {
            std::printf("\nRatios, ours / baseline (CPU time per iteration, both measured in this run):\n");
            header = true;
        }
        // A ratio below 1 means ours is faster: 0.002 s against 0.008 s prints 0.25.
        const double o = Median(ours->second.seconds), b = Median(base->second.seconds);
        std::printf("  %-30s %8.3g  of %s, %s (%s against %s", c.ours.c_str(), o / b, c.baseline.c_str(),
                    c.what.c_str(), Readable(o).c_str(), Readable(b).c_str());
        if (ours->second.iterations == base->second.iterations && !ours->second.uneven && !base->second.uneven)
            std::printf(", %lld iterations each)\n", static_cast<long long>(ours->second.iterations));
        else
            std::printf("; UNEQUAL iteration counts: %lld against %lld)\n",
                        static_cast<long long>(ours->second.iterations),
                        static_cast<long long>(base->second.iterations));
    }
    for (const auto& [name, why] : recorder.failed) std::printf("failed: %s: %s\n", name.c_str(), why.c_str());
    std::fflush(stdout);
    // The status is 1 when any run reported an error, even if every comparison printed.
    return recorder.failed.empty() ? 0 : 1;
}

}  // namespace rvt::bench
