// Writes small seed pictures for the decoder fuzzers into the given folder:
// make_seeds <fuzz/corpus>. The seeds cover the decoders' main paths.
#include <QImage>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "PictureMakers.h"

using namespace rvt::test;

namespace {

// The folder is created on every call, so each decoder's corpus folder exists before its first
// seed is written in binary mode.
void Save(const std::filesystem::path& dir, const char* name, const std::string& bytes) {
    std::filesystem::create_directories(dir);
    std::ofstream(dir / name, std::ios::binary) << bytes;
}

// Red rises across x, green down y, and blue comes from x ^ y; for example x = 8, w = 16 gives red
// 8 * 255 / 16 = 127, and x = 1, y = 2 gives blue (3 * 16) & 255 = 48.
QImage Pattern(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, (x ^ y) * 16 & 255));
    return img;
}

}  // namespace

int main(int argc, char** argv) {
    // Without exactly one folder argument it prints the usage and exits with status 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR\n", argv[0]);
        return 2;
    }
    const std::filesystem::path root = argv[1];
    const QImage pic = Pattern(16, 12);

    const auto jpeg = root / "fuzz_picture_jpeg";
    Save(jpeg, "rgb.jpg", MakeJpeg(pic, JpegKind::Rgb, 50));
    Save(jpeg, "gray.jpg", MakeJpeg(pic, JpegKind::Gray, 50));
    Save(jpeg, "progressive.jpg", MakeJpeg(pic, JpegKind::Progressive, 50));
    Save(jpeg, "cmyk.jpg", MakeJpeg(pic, JpegKind::AdobeCmyk, 50));

    const auto bmp = root / "fuzz_picture_bmp";
    // Qt writes these four, from 1-bit mono and 8-bit indexed up to 24-bit and 32-bit pixels.
    Save(bmp, "mono.bmp", QtEncoded(pic.convertToFormat(QImage::Format_Mono), "BMP"));
    Save(bmp, "indexed8.bmp", QtEncoded(pic.convertToFormat(QImage::Format_Indexed8), "BMP"));
    Save(bmp, "rgb24.bmp", QtEncoded(pic.convertToFormat(QImage::Format_RGB888), "BMP"));
    Save(bmp, "argb32.bmp", QtEncoded(pic.convertToFormat(QImage::Format_ARGB32), "BMP"));
    // RLE8: a run, an end of line, literal pixels, the end of the bitmap.
    const std::string rle =
        Bmp(4, 2, 8, 1, {qRgb(255, 0, 0), qRgb(0, 255, 0)}, std::string("\4\0\0\0\0\4\1\0\1\0\0\0\0\1", 14));
    Save(bmp, "rle8.bmp", rle);

    const auto gif = root / "fuzz_picture_gif";
    const std::vector<QRgb> colours{qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
    // The loops below fill 64 and 54 indices, the products of each frame's third and fourth values
    // (8 × 8 and 6 × 9); i % 4 and i % 2 keep every index within the four global colours and the
    // two local ones.
    GifFrame plain{0, 0, 8, 8, {}, {}, false, -1};
    GifFrame interlaced{2, 1, 6, 9, {}, {qRgb(9, 9, 9), qRgb(200, 100, 50)}, true, 1};
    for (int i = 0; i < 64; ++i) plain.pixels.push_back(std::uint8_t(i % 4));
    for (int i = 0; i < 54; ++i) interlaced.pixels.push_back(std::uint8_t(i % 2));
    Save(gif, "plain.gif", MakeGif(8, 8, colours, {plain}));
    Save(gif, "interlaced-local.gif", MakeGif(10, 10, colours, {interlaced}));
    Save(gif, "two-frames.gif", MakeGif(8, 8, colours, {plain, plain}));
    return 0;
}
