#pragma once
// Draws the launcher's button pictures with QPainter.
#include <QImage>
#include <QString>

#include "launcher/ButtonArt.h"

struct TButtonPictures {
    QImage Idle;   // RGB32, cut-away pixels exactly kButtonKeyColour
    QImage Hover;  // the same cut-away area as Idle
};

// The main window's background, which the edges are smoothed against.
inline constexpr QRgb kWindowBlue = 0xff00007d;

TButtonPictures DrawButtonArt(TButtonArt art);

// Writes an uncompressed 24-bit Windows bitmap.
bool WriteBmp24(const QImage& image, const QString& path);
