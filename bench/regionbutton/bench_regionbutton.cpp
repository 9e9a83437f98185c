// Shaping a window from its resting picture: our row runs against one 1 x 1
// region subtraction per key-coloured pixel, the method we started from.
// Compared pairs run the same number of rounds after one untimed round.
//
//   bench_regionbutton                                   everything
//   bench_regionbutton --benchmark_filter=Runs           our method only
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

#include "benchsupport/Ratios.h"
#include "launcher/core/ButtonArt.h"
#include "regionbutton/PictureShape.h"

using namespace rvt::regionbutton;
using namespace rvt::launcher;

namespace {

constexpr QRgb kKey = 0xff32cc02;

QImage PlayButton() { return LoadButtonArt(TButtonArt::Play, false).convertToFormat(QImage::Format_RGB32); }

QImage Ellipse(int side) {
    QImage img(side, side, QImage::Format_RGB32);
    img.fill(kKey);
    QPainter p(&img);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 200));
    p.drawEllipse(QRect(0, 0, side, side).adjusted(1, 1, -1, -1));
    return img;
}

// Half the pixels of the key colour, at random.
QImage Noise(int side) {
    std::mt19937 rng(7);
    QImage img(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) img.setPixel(x, y, (rng() & 1) ? kKey : 0xff000000u | (rng() & 0xffffff));
    img.setPixel(0, 0, kKey);
    return img;
}

// The per-pixel method: the whole rectangle, then column by column each
// key-coloured pixel subtracted as its own 1 x 1 region.
QRegion PerPixelShape(const QImage& picture) {
    const QRgb key = picture.pixel(0, 0) & 0xffffffu;
    QRegion region(0, 0, picture.width(), picture.height());
    const int w = picture.width();
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < picture.height(); ++y)
            if ((picture.pixel(x, y) & 0xffffffu) == key) region -= QRegion(x, y, 1, 1);
    return region;
}

void Report(benchmark::State& state, const QImage& picture, const QRegion& shape) {
    state.counters["pixels"] = double(picture.width()) * picture.height();
    state.counters["rects"] = shape.rectCount();
    state.counters["ns_per_pixel"] =
        benchmark::Counter(double(picture.width()) * picture.height(),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

template <class Make>
void BM_Runs(benchmark::State& state, Make make) {
    const QImage picture = make(static_cast<int>(state.range(0)));
    // No limit: the 2000 x 2000 noise needs 1M rectangles.
    QRegion shape = *PictureShape(picture, SIZE_MAX);  // warm-up
    for (auto _ : state) {
        shape = *PictureShape(picture, SIZE_MAX);
        benchmark::DoNotOptimize(shape);
    }
    Report(state, picture, shape);
}

template <class Make>
void BM_PerPixel(benchmark::State& state, Make make) {
    const QImage picture = make(static_cast<int>(state.range(0)));
    QRegion shape = PerPixelShape(picture);  // warm-up
    for (auto _ : state) {
        shape = PerPixelShape(picture);
        benchmark::DoNotOptimize(shape);
    }
    Report(state, picture, shape);
}

auto play = [](int) { return PlayButton(); };
auto ellipse = [](int side) { return Ellipse(side); };
auto noise = [](int side) { return Noise(side); };

constexpr int kPlayRounds = 100;
constexpr int kSquareRounds = 3;

// The Play button, 110 x 169.
BENCHMARK_CAPTURE(BM_Runs, play, play)->Arg(0)->Iterations(kPlayRounds)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PerPixel, play, play)->Arg(0)->Iterations(kPlayRounds)->Unit(benchmark::kMicrosecond);

// Square pictures, both methods: the ellipse of 1000 x 1000, the noise of
// 500 x 500 (at 1000 x 1000 the per-pixel method takes minutes a round).
BENCHMARK_CAPTURE(BM_Runs, ellipse, ellipse)->Arg(1000)->Iterations(kSquareRounds)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PerPixel, ellipse, ellipse)->Arg(1000)->Iterations(kSquareRounds)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Runs, noise, noise)->Arg(500)->Iterations(kSquareRounds)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PerPixel, noise, noise)->Arg(500)->Iterations(kSquareRounds)->Unit(benchmark::kMillisecond);

// Our method over more sizes, to show it grows with the pixel count.
BENCHMARK_CAPTURE(BM_Runs, ellipse, ellipse)->Arg(250)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Runs, noise, noise)->Arg(250)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return rvt::bench::RunAndCompare(
        argc, argv,
        {{"BM_Runs/play/0", "BM_PerPixel/play/0", "one 1 x 1 region subtraction per key-coloured pixel"},
         {"BM_Runs/ellipse/1000", "BM_PerPixel/ellipse/1000", "one 1 x 1 region subtraction per key-coloured pixel"},
         {"BM_Runs/noise/500", "BM_PerPixel/noise/500", "one 1 x 1 region subtraction per key-coloured pixel"}});
}
