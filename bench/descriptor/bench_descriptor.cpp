// Descriptor reading throughput against memchr-based line splitting of the
// same bytes (each line copied out into a string, as any reader must). Each
// pair runs the same number of iterations after one untimed round; the
// ratios are printed at the end.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>

#include "benchsupport/Isolation.h"
#include "benchsupport/Ratios.h"
#include "descriptor/MovieDescriptor.h"

namespace {

constexpr std::size_t kLongLine = 100u << 20;
constexpr int kLongRounds = 10;
constexpr int kSmallRounds = 5;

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
    benchmark::DoNotOptimize(MemchrLines(buf, lines, 16));  // warm-up
    for (auto _ : state) benchmark::DoNotOptimize(MemchrLines(buf, lines, 16));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * buf.size()));
}
BENCHMARK(BM_LongLine_Baseline_Warm)->Iterations(kLongRounds)->Unit(benchmark::kMillisecond);

void LoadInto(rvt::TMovieDescriptor& d, const std::string& buf) {
    auto f = rvt::TextReader::FromBuffer(buf);
    rvt::LoadMovieDescriptor(d, f);
    benchmark::DoNotOptimize(d.Title.data());
}

void BM_LongLine_Load_Warm(benchmark::State& state) {
    const auto& buf = LongDescriptor();
    rvt::TMovieDescriptor d;
    LoadInto(d, buf);  // warm-up
    for (auto _ : state) LoadInto(d, buf);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * buf.size()));
}
BENCHMARK(BM_LongLine_Load_Warm)->Iterations(kLongRounds)->Unit(benchmark::kMillisecond);

void BM_LongLine_Baseline_Cold(benchmark::State& state) {
    const auto& buf = LongDescriptor();
    const auto round = [&] {
        std::string lines[16];
        benchmark::DoNotOptimize(MemchrLines(buf, lines, 16));
    };
    round();  // warm-up: the allocator's first mapping of so large a block
    for (auto _ : state) round();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * buf.size()));
}
BENCHMARK(BM_LongLine_Baseline_Cold)->Iterations(kLongRounds)->Unit(benchmark::kMillisecond);

void BM_LongLine_Load_Cold(benchmark::State& state) {
    const auto& buf = LongDescriptor();
    const auto round = [&] {
        rvt::TMovieDescriptor d;
        LoadInto(d, buf);
    };
    round();  // warm-up
    for (auto _ : state) round();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * buf.size()));
}
BENCHMARK(BM_LongLine_Load_Cold)->Iterations(kLongRounds)->Unit(benchmark::kMillisecond);

// From a real file: the baseline reads it whole and splits it; ours reads in
// blocks. The file lies in the benchmark's own scratch folder.
std::string LongFile() {
    static const std::string path = [] {
        const std::string p = std::string(std::getenv("TMPDIR")) + "/long-title.ini";
        std::ofstream(p, std::ios::binary | std::ios::trunc) << LongDescriptor();
        return p;
    }();
    return path;
}

void BM_LongLine_Baseline_File(benchmark::State& state) {
    const std::string path = LongFile();
    const auto round = [&] {
        std::ifstream in(path, std::ios::binary);
        std::string whole(std::filesystem::file_size(path), '\0');
        in.read(whole.data(), static_cast<std::streamsize>(whole.size()));
        std::string lines[16];
        benchmark::DoNotOptimize(MemchrLines(whole, lines, 16));
    };
    round();  // warm-up: the file into the page cache
    for (auto _ : state) round();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * LongDescriptor().size()));
}
BENCHMARK(BM_LongLine_Baseline_File)->Iterations(kLongRounds)->Unit(benchmark::kMillisecond);

// Also reports the peak resident size of the process so far.
void BM_LongLine_LoadFile(benchmark::State& state) {
    const std::string path = LongFile();
    const auto round = [&] {
        rvt::TMovieDescriptor d;
        rvt::LoadMovieDescriptor(d, path);
        benchmark::DoNotOptimize(d.Title.data());
    };
    round();  // warm-up
    for (auto _ : state) round();
    rusage ru{};
    ::getrusage(RUSAGE_SELF, &ru);
    state.counters["peak_rss_MiB"] = static_cast<double>(ru.ru_maxrss) / 1024.0;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * LongDescriptor().size()));
}
BENCHMARK(BM_LongLine_LoadFile)->Iterations(kLongRounds)->Unit(benchmark::kMillisecond);

constexpr int kSmallCount = 1'000'000;

void BM_MillionSmall_Baseline(benchmark::State& state) {
    const auto& buf = SmallDescriptor();
    std::string lines[16];
    const auto round = [&] {
        for (int i = 0; i < kSmallCount; ++i) benchmark::DoNotOptimize(MemchrLines(buf, lines, 16));
    };
    round();  // warm-up
    for (auto _ : state) round();
    state.SetItemsProcessed(state.iterations() * kSmallCount);
}
BENCHMARK(BM_MillionSmall_Baseline)->Iterations(kSmallRounds)->Unit(benchmark::kMillisecond);

void BM_MillionSmall_Load(benchmark::State& state) {
    const auto& buf = SmallDescriptor();
    rvt::TMovieDescriptor d;
    const auto round = [&] {
        for (int i = 0; i < kSmallCount; ++i) LoadInto(d, buf);
    };
    round();  // warm-up
    for (auto _ : state) round();
    state.SetItemsProcessed(state.iterations() * kSmallCount);
}
BENCHMARK(BM_MillionSmall_Load)->Iterations(kSmallRounds)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    rvt::bench::IsolateEnvironment();
    const int status = rvt::bench::RunAndCompare(
        argc, argv,
        {{"BM_LongLine_Load_Warm", "BM_LongLine_Baseline_Warm", "memchr splitting into kept strings"},
         {"BM_LongLine_Load_Cold", "BM_LongLine_Baseline_Cold", "memchr splitting into fresh strings"},
         {"BM_LongLine_LoadFile", "BM_LongLine_Baseline_File", "one whole read and memchr splitting"},
         {"BM_MillionSmall_Load", "BM_MillionSmall_Baseline", "memchr splitting"}});
    std::filesystem::remove(std::string(std::getenv("TMPDIR")) + "/long-title.ini");
    return status;
}
