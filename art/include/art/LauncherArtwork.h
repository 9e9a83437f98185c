#pragma once
// The launcher's about picture and icon (kept in launcher/core/resources) and the
// sample disc's pictures, drawn with QPainter.
#include <QImage>

namespace rvt::art {

inline constexpr int kAboutWidth = 295;
inline constexpr int kAboutHeight = 218;

// At `scale` times the size, for HiDPI screens.
QImage DrawAboutPicture(int scale = 1);
QImage DrawProgramIcon(int size);

// The sample disc "The Lighthouse Keeper".
QImage DrawThumbnail();                        // 225 x 305
QImage DrawFrontCover();                       // 393 x 497
QImage DrawBackCover();                        // 393 x 497, few flat colours (kept as GIF)
QImage DrawVideoFrame(int frame, int frames);  // 160 x 120

}  // namespace rvt::art
