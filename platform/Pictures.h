#pragma once
// Picture loading: the decoder is chosen by the extension, without regard to case.
#include <QImage>
#include <QSize>
#include <string>

namespace rvt::platform {

// Loads the picture at the stored path into `target`. `box` is the size it will
// be drawn at (JPEGs are then decoded with DCT scaling when that still covers
// it); an empty box means full size. Raises EInvalidGraphic; on any error
// `target` stays as it was.
void LoadPicture(const std::string& storedPath, QImage& target, QSize box = {});

}  // namespace rvt::platform
