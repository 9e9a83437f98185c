// Descriptor reading throughput against memchr-based line splitting of the
// same bytes (each line copied out into a string, as any reader must).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

#include "descriptor/MovieDescriptor.h"

namespace {

constexpr std::size_t kLongLine = 100u << 20;

std::string Descriptor(const std::string& title) {
    std::string s = title + "\r\n";
    for (const char* l :
         {"Video\\movie.avi", "Covers\\front.jpg", "Covers\\back.gif", "thumb.jpg", "", "Codec\\Kelpa311alpha.exe", "1",
          "1", "0", "1:32:00", "English", "128 kbit/s", "Somebody", "1 of 2", "description.txt"}) {
        s += l;
        s += "\r\n";
    }
    return s;
}

// The baseline: split at CR with memchr, copy each line out.
std::size_t MemchrLines(std::string_view buf, std::string* lines, std::size_t max) {
    const char* p = buf.data();
    const char* end = p + buf.size();
    std::size_t n = 0;
    while (p < end && n < max) {
        const char* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(end - p)));
        if (!cr) cr = end;
        lines[n++].assign(p, cr);
        p = cr + 1;
        if (p < end && *p == '\n') ++p;
    }
    return n;
}

const std::string& LongDescriptor() {
    static const std::string s = Descriptor(std::string(kLongLine, 'a'));
    return s;
}

const std::string& SmallDescriptor() {
    static const std::string s = Descriptor("A Movie Title");
    return s;
}

// Warm: the output strings keep their capacity between rounds, as in a
// long-running reader. Cold: every round starts with fresh strings, as the
// launcher does once at start; this includes the page faults of the new line.
void BM_LongLine_Baseline_Warm(benchmark::State& state) {
    const auto& buf = LongDescriptor();
    std::string lines[16];
    for (auto _ : state) benchmark::DoNotOptimize(MemchrLines(buf, lines, 16));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * buf.size()));
}
BENCHMARK(BM_LongLine_Baseline_Warm)->Unit(benchmark::kMillisecond);

void BM_LongLine_Load_Warm(benchmark::State& state) {
    const auto& buf = LongDescriptor();
    rvt::TMovieDescriptor d;
    for (auto _ : state) {
        auto f = rvt::TextReader::FromBuffer(buf);
        rvt::LoadMovieDescriptor(d, f);
        benchmark::DoNotOptimize(d.Title.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * buf.size()));
}
BENCHMARK(BM_LongLine_Load_Warm)->Unit(benchmark::kMillisecond);

void BM_LongLine_Baseline_Cold(benchmark::State& state) {
    const auto& buf = LongDescriptor();
    for (auto _ : state) {
        std::string lines[16];
        benchmark::DoNotOptimize(MemchrLines(buf, lines, 16));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * buf.size()));
}
BENCHMARK(BM_LongLine_Baseline_Cold)->Unit(benchmark::kMillisecond);

void BM_LongLine_Load_Cold(benchmark::State& state) {
    const auto& buf = LongDescriptor();
    for (auto _ : state) {
        rvt::TMovieDescriptor d;
        auto f = rvt::TextReader::FromBuffer(buf);
        rvt::LoadMovieDescriptor(d, f);
        benchmark::DoNotOptimize(d.Title.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * buf.size()));
}
BENCHMARK(BM_LongLine_Load_Cold)->Unit(benchmark::kMillisecond);

// From a real file, in blocks; reports the peak resident size of the process.
void BM_LongLine_LoadFile(benchmark::State& state) {
    char path[] = "/tmp/rvt-bench-XXXXXX";
    const int fd = ::mkstemp(path);
    const auto& buf = LongDescriptor();
    if (::write(fd, buf.data(), buf.size()) != static_cast<ssize_t>(buf.size())) state.SkipWithError("write");
    ::close(fd);
    for (auto _ : state) {
        rvt::TMovieDescriptor d;
        rvt::LoadMovieDescriptor(d, path);
        benchmark::DoNotOptimize(d.Title.data());
    }
    ::unlink(path);
    rusage ru{};
    ::getrusage(RUSAGE_SELF, &ru);
    state.counters["peak_rss_MiB"] = static_cast<double>(ru.ru_maxrss) / 1024.0;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * buf.size()));
}
BENCHMARK(BM_LongLine_LoadFile)->Unit(benchmark::kMillisecond);

constexpr int kSmallCount = 1'000'000;

void BM_MillionSmall_Baseline(benchmark::State& state) {
    const auto& buf = SmallDescriptor();
    std::string lines[16];
    for (auto _ : state) {
        for (int i = 0; i < kSmallCount; ++i) benchmark::DoNotOptimize(MemchrLines(buf, lines, 16));
    }
    state.SetItemsProcessed(state.iterations() * kSmallCount);
}
BENCHMARK(BM_MillionSmall_Baseline)->Unit(benchmark::kMillisecond);

void BM_MillionSmall_Load(benchmark::State& state) {
    const auto& buf = SmallDescriptor();
    rvt::TMovieDescriptor d;
    for (auto _ : state) {
        for (int i = 0; i < kSmallCount; ++i) {
            auto f = rvt::TextReader::FromBuffer(buf);
            rvt::LoadMovieDescriptor(d, f);
            benchmark::DoNotOptimize(d.Title.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kSmallCount);
}
BENCHMARK(BM_MillionSmall_Load)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
