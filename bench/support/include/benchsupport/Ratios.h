#pragma once
// Google Benchmark runs that end with their comparisons: each comparison
// whose two sides ran is printed as ours / baseline in CPU time per
// iteration, the baseline named and both figures measured in this run.
// Give both sides the same Iterations() and make each benchmark run one
// untimed round before its timed loop (the discarded warm-up); a comparison
// whose iteration counts differ says so.
#include <string>
#include <vector>

namespace rvt::bench {

struct Comparison {
    std::string ours;      // a benchmark's function and arguments: "BM_Runs/play/0"
    std::string baseline;  // the one it is measured against
    std::string what;      // the baseline in a few words
};

// Runs the benchmarks the command line selects and prints the comparisons.
// Returns the exit status for main: 1 when a benchmark reported an error.
int RunAndCompare(int argc, char** argv, const std::vector<Comparison>& comparisons);

}  // namespace rvt::bench
