#pragma once
// The launcher's button pictures (kept in launcher/core/resources/buttons), drawn
// with QPainter.
#include <QImage>

#include "launcher/core/ButtonArt.h"

namespace rvt::art {

using launcher::TButtonArt;

struct TButtonPictures {
    QImage Idle;   // RGB32, cut-away pixels exactly kButtonKeyColour
    QImage Hover;  // the same cut-away area as Idle
};

// The main window's background, which the edges are smoothed against.
inline constexpr QRgb kWindowBlue = 0xff00007d;

// The pictures at `scale` times the button's size, for screens with that many
// device pixels per pixel. The cut-away area is always the 1x one scaled up,
// so the window shape (taken from the 1x picture) fits every scale exactly.
TButtonPictures DrawButtonArt(TButtonArt art, int scale = 1);

}  // namespace rvt::art
