#pragma once
// Picture loading: the decoder is chosen by the extension, without regard to case.
#include <QImage>
#include <QSize>
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/Translations.h"

namespace rvt::platform {

// Picture decoding errors (unknown extension, corrupt file, ...), in the
// user's language where the text is our own.
class EInvalidGraphic : public ETranslatableError {
public:
    // `sourceText` is marked with QT_TRANSLATE_NOOP("rvt::platform::Pictures", ...).
    explicit EInvalidGraphic(const char* sourceText, const QStringList& arguments = {})
        : ETranslatableError("rvt::platform::Pictures", sourceText, arguments) {}
};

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

// Decodes pictures on a worker thread while the program builds its windows,
// so that LoadPicture finds them ready. The worker asks `requests` what to
// decode (it may read files to find out). LoadPicture takes a prefetched
// picture only for the same stored path and box, and only while the file is
// the very one the worker read, unchanged; it waits when that picture is
// still being decoded. Each picture is taken once. Failures are not kept:
// LoadPicture then reads the file itself and raises as always.
// `then`, when given, runs on the worker afterwards (more start-up work that
// should not hold up the windows). One prefetch at a time; destroying it
// waits for the worker and drops what was not taken.
struct PictureRequest {
    std::string storedPath;
    QSize box;
};

class PicturePrefetch {
public:
    explicit PicturePrefetch(std::function<std::vector<PictureRequest>()> requests,
                             std::function<void()> then = {});
    ~PicturePrefetch();
    PicturePrefetch(const PicturePrefetch&) = delete;
    PicturePrefetch& operator=(const PicturePrefetch&) = delete;

    // How many prefetched pictures LoadPicture has taken so far.
    static std::size_t TakenCount();

private:
    std::thread worker_;
};

}  // namespace rvt::platform
