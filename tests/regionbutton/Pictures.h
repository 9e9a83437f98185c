#pragma once
// Synthetic pictures for the region button tests.
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <cstdint>
#include <random>

namespace testpics {

inline constexpr QRgb kKey = 0xff32cc02;

inline QImage Solid(int w, int h, QRgb colour) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    return img;
}

// A filled ellipse on the key colour. Aliased, so every pixel is either.
inline QImage Ellipse(int w, int h, QRgb fg, QRgb key = kKey) {
    QImage img = Solid(w, h, key);
    QPainter p(&img);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgb(fg));
    p.drawEllipse(QRect(0, 0, w, h).adjusted(1, 1, -1, -1));
    return img;
}

// Cells of `cell` pixels, alternating key and `fg`, key at the top-left.
inline QImage Checker(int w, int h, int cell, QRgb fg, QRgb key = kKey) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, y, ((x / cell + y / cell) % 2) ? fg : key);
    return img;
}

// Random pixels: the key with probability `keyShare`, else a random colour.
inline QImage Noise(int w, int h, std::uint32_t seed, double keyShare, QRgb key = kKey) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> share(0, 1);
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, y, share(rng) < keyShare ? key : (rng() | 0xff000000u));
    img.setPixel(0, 0, key);
    return img;
}

// The shape as the straightforward per-pixel method makes it: the picture's
// rectangle minus one 1 x 1 rectangle per key-coloured pixel, column by column.
inline QRegion PerPixelShape(const QImage& picture) {
    const QRgb key = picture.pixel(0, 0) & 0xffffffu;
    QRegion region(0, 0, picture.width(), picture.height());
    for (int x = 0; x < picture.width(); ++x)
        for (int y = 0; y < picture.height(); ++y)
            if ((picture.pixel(x, y) & 0xffffffu) == key) region -= QRegion(x, y, 1, 1);
    return region;
}

}  // namespace testpics
