#pragma once
// The window shape of a picture: every pixel whose colour differs from the
// colour of pixel (0, 0). Built from row runs, with equal neighbouring rows
// merged into one band, so the work grows linearly with the pixel count.
#include <QImage>
#include <QRegion>
#include <cstddef>
#include <optional>

// The most rectangles we hand to the display server for one shape. An X11
// request is limited to 16 MB and a shape rectangle costs 8 bytes; a larger
// request would break the connection.

namespace rvt::regionbutton {

inline constexpr std::size_t kMaxShapeRects = 1'000'000;

// The shape of `picture` (read as a 24-bit RGB bitmap), or nothing when it
// needs more than `maxRects` rectangles. An empty picture has an empty shape.
std::optional<QRegion> PictureShape(const QImage& picture, std::size_t maxRects = kMaxShapeRects);

}  // namespace rvt::regionbutton
