#pragma once
// Picture loading: the decoder is chosen by the extension, without regard to case.
#include <QImage>
#include <QSize>
#include <cstddef>
#include <cstdint>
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

// The most memory a JPEG decoder may take for the picture as a whole. A
// progressive JPEG keeps all its coefficients until the last scan; one that
// needs more is refused as too large.
inline constexpr long kMaxJpegMemory = 128L * 1024 * 1024;

// Where a decoder takes a picture's bytes from: bytes in memory, or an open
// file read as decoding goes, so that a huge picture file is never held whole.
class PictureSource {
public:
    PictureSource(const unsigned char* data, std::size_t size);
    PictureSource(int fd, std::uint64_t size);  // the descriptor stays the caller's

    // Up to `n` bytes; fewer only at the end or after a read failure.
    std::size_t Read(void* buffer, std::size_t n);
    // Moves to `offset` from the start; false when that lies past the end.
    bool Seek(std::uint64_t offset);
    std::uint64_t Position() const { return pos_; }
    std::uint64_t Size() const { return size_; }
    // The errno of a failed read, or 0.
    int ReadError() const { return error_; }

private:
    const unsigned char* data_ = nullptr;
    int fd_ = -1;
    std::uint64_t size_ = 0;
    std::uint64_t pos_ = 0;
    int error_ = 0;
};

// What a decoder noted about a picture it still delivered: libjpeg's warnings
// on corrupt or truncated data, after which part of the picture is made up.
using DecodeWarnings = std::vector<std::string>;

// Loads the picture at the stored path into `target`. `box` is the size it will
// be drawn at: a picture larger than it is decoded smaller, to the least size
// that still covers the box (JPEGs by DCT scaling, bitmaps and GIFs by
// averaging blocks of pixels row by row), so its memory stays near the box's
// whatever the file's size; an empty box means full size. The file is read
// as decoding goes. Raises EInvalidGraphic for an unknown extension or a
// picture its decoder rejects, EInOutError when the file cannot be read; on
// any error `target` stays as it was. The decoder's warnings go to `warnings`
// when given.
void LoadPicture(const std::string& storedPath, QImage& target, QSize box = {}, DecodeWarnings* warnings = nullptr);

// Decodes a picture as the (case-insensitive) extension says. Raises
// EInvalidGraphic (EInOutError for a failed read); never returns a null image.
QImage DecodePicture(const std::string& extension, PictureSource& source, QSize box = {},
                     DecodeWarnings* warnings = nullptr);
QImage DecodePicture(const std::string& extension, const char* data, std::size_t size, QSize box = {},
                     DecodeWarnings* warnings = nullptr);

// The individual decoders, for the loader, the benchmark and the fuzzers.
QImage DecodeJpeg(PictureSource& source, QSize box = {}, DecodeWarnings* warnings = nullptr);
QImage DecodeJpeg(const unsigned char* data, std::size_t size, QSize box = {}, DecodeWarnings* warnings = nullptr);
QImage DecodeGif(PictureSource& source, QSize box = {});
QImage DecodeGif(const unsigned char* data, std::size_t size, QSize box = {});
// Windows bitmaps: 1, 4, 8, 16, 24 and 32 bits, run-length coded and with
// bit fields; read row by row.
QImage DecodeBmp(PictureSource& source, QSize box = {});
// Icons, through Qt's reader for exactly that format.
QImage DecodeIcon(PictureSource& source);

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
    explicit PicturePrefetch(std::function<std::vector<PictureRequest>()> requests, std::function<void()> then = {});
    ~PicturePrefetch();
    PicturePrefetch(const PicturePrefetch&) = delete;
    PicturePrefetch& operator=(const PicturePrefetch&) = delete;

    // How many prefetched pictures LoadPicture has taken so far.
    static std::size_t TakenCount();

private:
    std::thread worker_;
};

}  // namespace rvt::platform
