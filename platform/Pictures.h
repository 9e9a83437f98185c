#pragma once
// Picture loading: the decoder is chosen by the extension, without regard to case.
#include <QImage>
#include <QSize>
#include <cstddef>
#include <string>

namespace rvt::platform {

// Pictures with more pixels than this are refused: a hostile header must not
// make us allocate gigabytes.
inline constexpr long long kMaxPicturePixels = 100'000'000;

// Loads the picture at the stored path into `target`. `box` is the size it will
// be drawn at (JPEGs are then decoded with DCT scaling when that still covers
// it); an empty box means full size. Raises EInvalidGraphic for an unknown
// extension or a picture its decoder rejects, EInOutError when the file
// cannot be read; on any error `target` stays as it was.
void LoadPicture(const std::string& storedPath, QImage& target, QSize box = {});

// Decodes picture bytes as the (case-insensitive) extension says. Raises
// EInvalidGraphic; never returns a null image.
QImage DecodePicture(const std::string& extension, const char* data, std::size_t size, QSize box = {});

// The individual decoders, for the loader, the benchmark and the fuzzers.
QImage DecodeJpeg(const unsigned char* data, std::size_t size, QSize box = {});
QImage DecodeGif(const unsigned char* data, std::size_t size);
// "bmp" or "ico" through Qt's reader for exactly that format.
QImage DecodeQtFormat(const char* format, const char* data, std::size_t size);

}  // namespace rvt::platform
