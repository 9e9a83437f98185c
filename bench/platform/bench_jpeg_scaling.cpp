// A 4000 x 6000 cover drawn into the 393 x 497 covers box: our DCT-scaled
// decode against the baseline of a full decode followed by a smooth scale,
// the same number of rounds each after one untimed round.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <cstdint>
#include <string>

#include "benchsupport/Ratios.h"
#include "platform/Pictures.h"

namespace {

const QSize kBox(393, 497);
constexpr int kRounds = 20;

// A photo-like cover, made here so no large file is kept: smooth gradients,
// shapes and some grain, coded at quality 90.
const std::string& Cover() {
    static const std::string jpeg = [] {
        QImage img(4000, 6000, QImage::Format_RGB32);
        std::uint32_t seed = 12345;
        for (int y = 0; y < img.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x) {
                seed = seed * 1664525u + 1013904223u;
                const int grain = int(seed >> 28) - 8;
                const int ring = ((x - 2000) * (x - 2000) + (y - 2500) * (y - 2500)) / 40000 % 2 ? 40 : 0;
                line[x] = qRgb(qBound(0, x * 255 / 4000 + grain + ring, 255), qBound(0, y * 255 / 6000 + grain, 255),
                               qBound(0, 128 + ((x / 250 + y / 250) % 2) * 60 + grain - ring, 255));
            }
        }
        QByteArray bytes;
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        QImageWriter writer(&buf, "jpeg");
        writer.setQuality(90);
        writer.write(img);
        return bytes.toStdString();
    }();
    return jpeg;
}

void DctScaled(const std::string& jpeg) {
    QImage img = rvt::platform::DecodeJpeg(reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size(), kBox);
    benchmark::DoNotOptimize(img.constBits());
}

void FullDecodeSmoothScale(const std::string& jpeg) {
    const QImage full = rvt::platform::DecodeJpeg(reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size());
    QImage img = full.scaled(kBox, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    benchmark::DoNotOptimize(img.constBits());
}

void BM_CoverDctScaled(benchmark::State& state) {
    const std::string& jpeg = Cover();
    DctScaled(jpeg);  // warm-up
    for (auto _ : state) DctScaled(jpeg);
}

void BM_CoverFullDecodeSmoothScale(benchmark::State& state) {
    const std::string& jpeg = Cover();
    FullDecodeSmoothScale(jpeg);  // warm-up
    for (auto _ : state) FullDecodeSmoothScale(jpeg);
}

}  // namespace

BENCHMARK(BM_CoverDctScaled)->Iterations(kRounds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CoverFullDecodeSmoothScale)->Iterations(kRounds)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return rvt::bench::RunAndCompare(
        argc, argv, {{"BM_CoverDctScaled", "BM_CoverFullDecodeSmoothScale", "a full decode and a smooth scale"}});
}
