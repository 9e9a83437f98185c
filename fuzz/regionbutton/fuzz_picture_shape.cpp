// Arbitrary pictures through the shape builder: the shape must be exactly the
// pixels that differ from pixel (0, 0), or nothing when it would need more
// rectangles than allowed, and then it really would.
#include <QImage>
#include <QRegion>
#include <cstddef>
#include <cstdint>

#include "regionbutton/PictureShape.h"

using rvt::regionbutton::kMaxShapeRects;
using rvt::regionbutton::PictureShape;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Header: width, height (1..64 each), the rectangle limit, and the colour
    // count; then one byte per pixel picking one of four colours, so that the
    // key colour, runs and repeated rows all come up.
    if (size < 4) return 0;
    const int width = data[0] % 64 + 1;
    const int height = data[1] % 64 + 1;
    const std::size_t maxRects = data[2] == 255 ? kMaxShapeRects : data[2];
    const int colours = data[3] % 4 + 1;
    static const QRgb palette[] = {0xff3232cc, 0xff00ff00, 0xff0a0a0a, 0x003232cc};  // the last: key colour, no alpha
    QImage picture(width, height, QImage::Format_RGB32);
    std::size_t at = 4;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x) row[x] = palette[(at < size ? data[at++] : 0) % colours];
    }

    const std::optional<QRegion> shape = PictureShape(picture, maxRects);
    QRegion perPixel;
    const QRgb key = picture.pixel(0, 0) & 0xffffffu;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((picture.pixel(x, y) & 0xffffffu) != key) perPixel += QRect(x, y, 1, 1);
    if (shape) {
        // The same pixels; QRegion's == compares representations, and a union
        // built pixel by pixel is not always merged as far as the shape is.
        if (!(*shape ^ perPixel).isEmpty()) __builtin_trap();
        if (static_cast<std::size_t>(shape->rectCount()) > maxRects) __builtin_trap();
    } else {
        // Refused: even one rectangle per run of every row would be too many.
        std::size_t rows = 0;
        for (int y = 0; y < height; ++y)
            rows += static_cast<std::size_t>(perPixel.intersected(QRect(0, y, width, 1)).rectCount());
        if (rows <= maxRects) __builtin_trap();
    }
    return 0;
}
