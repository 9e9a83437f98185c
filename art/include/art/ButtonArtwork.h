#pragma once
// The launcher's button pictures (kept in launcher/resources/buttons), drawn
// with QPainter.
#include <QImage>

#include "launcher/ButtonArt.h"

namespace rvt::art {

using launcher::TButtonArt;

struct TButtonPictures {
    QImage Idle;   // RGB32, cut-away pixels exactly kButtonKeyColour
    QImage Hover;  // the same cut-away area as Idle
};

// The main window's background, which the edges are smoothed against.
inline constexpr QRgb kWindowBlue = 0xff00007d;

TButtonPictures DrawButtonArt(TButtonArt art);

}  // namespace rvt::art
