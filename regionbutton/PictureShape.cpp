#include "regionbutton/PictureShape.h"

#include <QRect>
#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

struct Run {
    int x0;
    int x1;  // one past the last kept pixel
    bool operator==(const Run&) const = default;
};

// The kept runs of one row: maximal spans whose colour differs from `key`.
void RowRuns(const QRgb* row, int width, QRgb key, std::vector<Run>& runs) {
    runs.clear();
    int x = 0;
    while (x < width) {
        while (x < width && (row[x] & 0xffffffu) == key) ++x;
        if (x == width) break;
        const int start = x;
        while (x < width && (row[x] & 0xffffffu) != key) ++x;
        runs.push_back({start, x});
    }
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
    std::vector<Run> band;  // runs of the band being grown
    std::vector<Run> row;
    int bandTop = 0;
    bool tooMany = false;
    auto flush = [&](int bandBottom) {
        if (band.empty()) return;
        if (rects.size() + band.size() > maxRects) {
            tooMany = true;
            return;
        }
        for (const Run& r : band) rects.emplace_back(r.x0, bandTop, r.x1 - r.x0, bandBottom - bandTop);
    };

    for (int y = 0; y < height && !tooMany; ++y) {
        RowRuns(reinterpret_cast<const QRgb*>(bitmap.constScanLine(y)), width, key, row);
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
