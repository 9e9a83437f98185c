#pragma once
// Running xorriso for rvt-disc: a child process with an argument list, its
// commands on a file descriptor, its messages line by line, and the stop
// signals that end it with rvt-disc's own clean-up.
#include <csignal>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rvt::disc {

// SIGINT, SIGTERM and SIGHUP, while one lives, stop the work where it is (and
// the xorriso it runs) instead of killing rvt-disc with half a result
// written; ThrowIfStopped then raises EBuildInterrupted.
class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    static void ThrowIfStopped();

private:
    struct sigaction old_[3] {};
};

struct XorrisoRun {
    std::string program = "xorriso";
    std::vector<std::string> args;
    // Given to xorriso as the file /dev/fd/3 when not empty.
    std::string commands;
    // Each line xorriso writes as a message, as it comes.
    std::function<void(std::string_view line)> onLine;
    // When set, xorriso's standard output is data and goes here in pieces;
    // its messages are then its standard error alone.
    std::function<void(const char* data, std::size_t size)> onData;
};

// Runs xorriso; returns its exit status (-1 when a signal ended it) and
// fills `log` with its messages (the last MiB of them). Raises
// EBuildFailed when xorriso cannot be started.
int RunXorriso(const XorrisoRun& run, std::string& log);

// xorriso's messages without its progress reports, to say what went wrong.
std::string WithoutProgress(const std::string& log);

}  // namespace rvt::disc
