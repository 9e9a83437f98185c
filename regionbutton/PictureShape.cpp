#include "regionbutton/PictureShape.h"

#include <QRect>
#include <algorithm>
#include <cstdint>
#include <vector>

namespace rvt::regionbutton {

namespace {

// The edges of one row's kept runs: x0, x1, x0, x1 ... where a run of pixels
// whose colour differs from `key` starts and ends (one past its last pixel).
// A plain scan suits smooth rows; noisy rows would mispredict a branch per
// pixel there, so they go through a branch-free loop instead.
void ScanEdges(const QRgb* row, int width, QRgb key, std::vector<int>& edges) {
    edges.clear();
    int x = 0;
    while (x < width) {
        while (x < width && (row[x] & 0xffffffu) == key) ++x;
        if (x == width) break;
        edges.push_back(x);
        while (x < width && (row[x] & 0xffffffu) != key) ++x;
        edges.push_back(x);
    }
}

void BranchFreeEdges(const QRgb* row, int width, QRgb key, std::vector<int>& edges) {
    edges.resize(static_cast<std::size_t>(width) + 1);
    int* out = edges.data();
    std::size_t n = 0;
    bool prev = false;
    for (int x = 0; x < width; ++x) {
        const bool kept = (row[x] & 0xffffffu) != key;
        out[n] = x;
        n += kept != prev;
        prev = kept;
    }
    out[n] = width;
    n += prev;
    edges.resize(n);
}

}  // namespace

std::optional<QRegion> PictureShape(const QImage& picture, std::size_t maxRects) {
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0) return QRegion();
    const QImage bitmap = picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32
                              ? picture
                              : picture.convertToFormat(QImage::Format_RGB32);
    const int width = bitmap.width();
    const int height = bitmap.height();
    const QRgb key = reinterpret_cast<const QRgb*>(bitmap.constScanLine(0))[0] & 0xffffffu;

    // QRegion wants its rectangles in y-x order, one height per band, with no
    // two touching side by side: exactly what flushing merged row runs gives.
    std::vector<QRect> rects;
    std::vector<int> band;  // run edges of the band being grown
    std::vector<int> row;
    int bandTop = 0;
    bool tooMany = false;
    auto flush = [&](int bandBottom) {
        if (band.empty()) return;
        if (rects.size() + band.size() / 2 > maxRects) {
            tooMany = true;
            return;
        }
        for (std::size_t i = 0; i < band.size(); i += 2)
            rects.emplace_back(band[i], bandTop, band[i + 1] - band[i], bandBottom - bandTop);
    };

    for (int y = 0; y < height && !tooMany; ++y) {
        // Neighbouring rows look alike: the last row's edge count picks the loop.
        const auto* pixels = reinterpret_cast<const QRgb*>(bitmap.constScanLine(y));
        if (band.size() * 16 > static_cast<std::size_t>(width))
            BranchFreeEdges(pixels, width, key, row);
        else
            ScanEdges(pixels, width, key, row);
        if (y > 0 && row == band) continue;
        flush(y);
        band.swap(row);
        bandTop = y;
    }
    if (!tooMany) flush(height);
    if (tooMany) return std::nullopt;

    QRegion shape;
    if (!rects.empty()) shape.setRects(rects.data(), static_cast<int>(rects.size()));
    return shape;
}

}  // namespace rvt::regionbutton
