#pragma once
// Small encoders for the artwork and the sample disc: JPEG (libjpeg), GIF
// (giflib), 24-bit Windows bitmaps and a Motion-JPEG AVI container. Used by
// our generator and the tests.
#include <QImage>
#include <cstdint>
#include <string>
#include <vector>

namespace rvt::art {

using Bytes = std::vector<unsigned char>;

// Baseline (or progressive) JPEG of `image` (alpha dropped). Throws std::runtime_error.
Bytes EncodeJpeg(const QImage& image, int quality, bool progressive = false);

// An uncompressed 24-bit Windows bitmap, rows bottom-up.
Bytes EncodeBmp24(const QImage& image);

// A single-frame GIF87a/89a of `image`, reduced to at most 256 colours.
Bytes EncodeGif(const QImage& image);

// Collects JPEG frames and lays them out as an AVI file with one MJPG video
// stream and an idx1 index.
class MjpegAviWriter {
public:
    MjpegAviWriter(int width, int height, int framesPerSecond);
    void AddFrame(Bytes jpeg);
    Bytes Finish() const;

private:
    int width_;
    int height_;
    int fps_;
    std::vector<Bytes> frames_;
};

void WriteFileBytes(const std::string& path, const Bytes& bytes);

}  // namespace rvt::art
