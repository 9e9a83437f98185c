// The picture decoders. libjpeg and giflib are called directly, icons go
// through Qt's reader; Windows bitmaps have a reader of their own, because
// none of the libraries at hand reads a bitmap row by row into a smaller
// picture, and a huge one must not be held whole.
#include <unistd.h>

#include <QByteArray>
#include <QIODevice>
#include <QImageReader>
#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>
#include <gif_lib.h>

#include "descriptor/InOutError.h"
#include "platform/Pictures.h"

namespace rvt::platform {

// ---- sources ----------------------------------------------------------------

PictureSource::PictureSource(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}

// size_ is the expected length and can shrink once reading finds the file shorter; reads use
// pread, so the descriptor's own offset is never moved.
PictureSource::PictureSource(int fd, std::uint64_t size) : fd_(fd), size_(size) {}

// Reads at most n bytes from pos_ and never past size_. For example, with size_ 1000 and pos_ 900,
// a request for 200 becomes 100; if pread then returns 40 and 0, pos_ becomes 940, size_ becomes
// 940, and later reads return 0.
std::size_t PictureSource::Read(void* buffer, std::size_t n) {
    if (pos_ >= size_ || n == 0) return 0;
    n = std::size_t(std::min<std::uint64_t>(n, size_ - pos_));
    if (data_) {
        std::memcpy(buffer, data_ + pos_, n);
        pos_ += n;
        return n;
    }
    std::size_t done = 0;
    while (done < n) {
        const ssize_t r = ::pread(fd_, static_cast<char*>(buffer) + done, n - done, off_t(pos_ + done));
        // An interrupted read is retried.
        if (r < 0 && errno == EINTR) continue;
        // Any other error is kept for ReadError and ends the loop, as does end of file.
        if (r < 0) error_ = errno;
        if (r <= 0) break;
        done += std::size_t(r);
    }
    pos_ += done;
    if (done < n && !error_) size_ = pos_;  // the file got shorter
    return done;
}

// Seeking to exactly size_ is allowed; a seek beyond it fails and leaves the position as it was.
bool PictureSource::Seek(std::uint64_t offset) {
    if (offset > size_) return false;
    pos_ = offset;
    return true;
}

namespace {

[[noreturn]] void TooLarge(long long w, long long h) {
    throw EInvalidGraphic(QT_TRANSLATE_NOOP("rvt::platform::Pictures", "Picture is too large (%1 x %2 pixels)"),
                          {QString::number(w), QString::number(h)});
}

// Sizes of zero or less pass here, so callers reject empty pictures themselves; the product is
// taken in long long, so it cannot overflow for 32-bit sizes.
void CheckPixelCount(long long w, long long h) {
    if (w > 0 && h > 0 && w * h > kMaxPicturePixels) TooLarge(w, h);
}

// A stored read error turns into an I/O error, so a failing disk is not reported as a broken
// picture.
void ThrowReadError(const PictureSource& source) {
    if (source.ReadError()) throw rvt::EInOutError(rvt::InOutCodeFromErrno(source.ReadError()));
}

// ---- reduction --------------------------------------------------------------

// Takes a picture's pixels row by row, the rows in any order, and keeps it at
// the size it will be drawn: each output pixel is the average of a block of
// fx x fy source pixels, fx and fy the largest whole factors that still leave
// the box covered. Without a box, or for a picture that fits it, the pixels go
// straight into a picture of full size.
class RowReducer {
public:
    RowReducer(int width, int height, QSize box, bool alpha) : w_(width), h_(height), alpha_(alpha) {
        // Without a valid box, both factors stay 1 and the picture is kept whole.
        if (box.width() > 0 && box.height() > 0) {
            // Capped so that a block's sums fit 32 bits.
            fx_ = std::clamp(width / box.width(), 1, 4096);
            fy_ = std::clamp(height / box.height(), 1, 4096);
        }
        // With 1000 x 700 pixels and a box of 300 x 300, fx is 3 and fy is 2, giving 334 x 350;
        // 4096 x 4096 pixels x 255 is 4278190080, just below 2^32.
        ow_ = (width + fx_ - 1) / fx_;
        oh_ = (height + fy_ - 1) / fy_;
        if (fx_ == 1 && fy_ == 1) {
            // At full size pixels are copied as given, and parts no row reaches stay transparent
            // or black.
            direct_ = QImage(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
            if (direct_.isNull())
                throw EInvalidGraphic(
                    QT_TRANSLATE_NOOP("rvt::platform::Pictures", "Not enough memory for the picture"));
            direct_.fill(alpha ? Qt::transparent : Qt::black);
        } else {
            // Four zeroed 32-bit sums per output pixel.
            sums_.assign(std::size_t(ow_) * std::size_t(oh_) * 4, 0);
        }
    }

    // `n` pixels of row `y` from column `x` on, as QRgb (not premultiplied).
    void Add(int y, int x, const QRgb* pixels, int n) {
        // Rows outside the picture and starts past the right edge are dropped, and a run longer
        // than the space left is cut at the edge.
        if (y < 0 || y >= h_ || x >= w_) return;
        n = std::min(n, w_ - x);
        if (!direct_.isNull()) {
            std::memcpy(reinterpret_cast<QRgb*>(direct_.scanLine(y)) + x, pixels, std::size_t(n) * sizeof(QRgb));
            return;
        }
        std::uint32_t* cell = &sums_[(std::size_t(y / fy_) * std::size_t(ow_) + std::size_t(x / fx_)) * 4];
        // With fx 3 and x 7, 7 % 3 is 1, so two more pixels go into this cell before moving on.
        int left = fx_ - x % fx_;  // pixels still going into this cell
        for (int i = 0; i < n; ++i) {
            const QRgb p = pixels[i];
            const unsigned a = qAlpha(p);
            // Colours are summed weighted by alpha, so a transparent pixel adds nothing and the
            // mean comes out premultiplied; alpha 128 with red 200 adds 100 to red.
            if (a == 255) {
                cell[0] += 255;
                cell[1] += unsigned(qRed(p));
                cell[2] += unsigned(qGreen(p));
                cell[3] += unsigned(qBlue(p));
            } else if (a != 0) {
                cell[0] += a;
                cell[1] += unsigned(qRed(p)) * a / 255;
                cell[2] += unsigned(qGreen(p)) * a / 255;
                cell[3] += unsigned(qBlue(p)) * a / 255;
            }
            if (--left == 0) {
                cell += 4;
                left = fx_;
            }
        }
    }

    // Each sum is divided by the number of source pixels its block really holds: with width 1000
    // and fx 3, the last column averages one pixel, not three.
    QImage Take() {
        if (!direct_.isNull()) return std::move(direct_);
        QImage out(ow_, oh_, alpha_ ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        if (out.isNull())
            throw EInvalidGraphic(QT_TRANSLATE_NOOP("rvt::platform::Pictures", "Not enough memory for the picture"));
        for (int oy = 0; oy < oh_; ++oy) {
            const unsigned rows = unsigned(std::min(fy_, h_ - oy * fy_));
            auto* line = reinterpret_cast<QRgb*>(out.scanLine(oy));
            const std::uint32_t* cell = &sums_[std::size_t(oy) * std::size_t(ow_) * 4];
            for (int ox = 0; ox < ow_; ++ox, cell += 4) {
                const unsigned count = rows * unsigned(std::min(fx_, w_ - ox * fx_));
                line[ox] = qRgba(int(cell[1] / count), int(cell[2] / count), int(cell[3] / count),
                                 alpha_ ? int(cell[0] / count) : 255);
            }
        }
        // The sums are freed once the picture is built.
        sums_.clear();
        return out;
    }

private:
    int w_, h_;
    bool alpha_;
    int fx_ = 1, fy_ = 1;
    int ow_ = 0, oh_ = 0;
    QImage direct_;
    std::vector<std::uint32_t> sums_;  // alpha, red, green, blue per output pixel
};

// ---- JPEG -------------------------------------------------------------------

// A progressive file with thousands of scans decodes for minutes; real
// pictures have a handful.
constexpr int kMaxJpegScans = 500;

// The warnings kept per picture; libjpeg repeats some for every bad block.
constexpr int kMaxJpegWarnings = 4;

// mgr comes first, so libjpeg's cinfo->err can be cast back to the whole JpegError.
struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    // Filled inside libjpeg's calls, so plain arrays: nothing there may throw.
    char warnings[kMaxJpegWarnings][JMSG_LENGTH_MAX];
    // The number of distinct warnings kept so far, at most kMaxJpegWarnings.
    int warningCount;
};

// Replaces libjpeg's default, which ends the process, with a jump back to RunJpeg's setjmp,
// carrying the formatted message.
void JpegErrorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

void JpegOutputMessage(j_common_ptr) {}  // warnings are not shown

// Level -1 is a warning (corrupt or truncated data); higher levels are traces.
void JpegEmitMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) return;
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    // num_warnings keeps counting as libjpeg's default handler does, even for warnings not stored.
    ++cinfo->err->num_warnings;
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    // Repeated texts are dropped, and once four are kept further ones are only counted.
    for (int i = 0; i < std::min(err->warningCount, kMaxJpegWarnings); ++i)
        if (std::strcmp(err->warnings[i], text) == 0) return;
    if (err->warningCount < kMaxJpegWarnings) std::memcpy(err->warnings[err->warningCount++], text, sizeof text);
}

// mgr comes first, so cinfo->progress can be cast back.
struct JpegProgress {
    jpeg_progress_mgr mgr;
    j_decompress_ptr cinfo;
};

// libjpeg calls this during decoding; too many scans end the picture through the same jump a fatal
// error takes.
void JpegProgressCheck(j_common_ptr cinfo) {
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > kMaxJpegScans) {
        auto* err = reinterpret_cast<JpegError*>(cinfo->err);
        std::snprintf(err->message, sizeof err->message, "too many scans (more than %d)", kMaxJpegScans);
        std::longjmp(err->jump, 1);
    }
}

// libjpeg's input, filled from the picture source a block at a time.
struct JpegInput {
    // mgr comes first, so cinfo->src can be cast back to the JpegInput that owns the buffer.
    jpeg_source_mgr mgr;
    PictureSource* source;
    unsigned char buffer[64 * 1024];
};

// Nothing to set up or release: the source belongs to the caller.
void JpegInitSource(j_decompress_ptr) {}
void JpegTermSource(j_decompress_ptr) {}

boolean JpegFillInput(j_decompress_ptr cinfo) {
    auto* in = reinterpret_cast<JpegInput*>(cinfo->src);
    std::size_t n = in->source->Read(in->buffer, sizeof in->buffer);
    if (n == 0) {
        // As libjpeg's own readers do: a file cut short ends in an end marker,
        // and what was decoded is shown.
        in->buffer[0] = 0xFF;
        in->buffer[1] = JPEG_EOI;
        n = 2;
    }
    in->mgr.next_input_byte = in->buffer;
    in->mgr.bytes_in_buffer = n;
    return TRUE;
}

// Skips within the buffer just move the pointer. Otherwise the source moves on: with 10 bytes
// buffered and 100 to skip, it moves 90 past its position and the buffer is emptied, so the next
// fill reads from there. The seek is clamped to Size, so skipping past the end leads to the end
// marker.
void JpegSkipInput(j_decompress_ptr cinfo, long count) {
    auto* in = reinterpret_cast<JpegInput*>(cinfo->src);
    if (count <= 0) return;
    if (std::size_t(count) <= in->mgr.bytes_in_buffer) {
        in->mgr.next_input_byte += count;
        in->mgr.bytes_in_buffer -= std::size_t(count);
        return;
    }
    const std::uint64_t past = std::uint64_t(count) - in->mgr.bytes_in_buffer;
    const std::uint64_t to = in->source->Position() + past;
    in->source->Seek(std::min(to, in->source->Size()));
    in->mgr.bytes_in_buffer = 0;
}

// Everything that must survive a longjmp lives here, outside the frame that
// calls setjmp, so no C++ object is skipped or left indeterminate.
struct JpegJob {
    PictureSource* source;
    QSize box;
    jpeg_decompress_struct cinfo;
    JpegError err;
    JpegProgress progress;
    JpegInput input;
    QImage image;
    std::vector<unsigned char> cmykRow;
    // Set before RunJpeg returns false, telling DecodeJpeg which error to throw.
    bool tooLarge = false;
    bool noMemory = false;
    bool progressive = false;
    long long width = 0, height = 0;
};

// Red is (255 - C) x (255 - K) / 255, so C = 0 and K = 51 give 204; files with an Adobe marker
// store the complements, which are used as they are.
void ConvertCmykRow(const unsigned char* in, QRgb* out, unsigned w, bool inverted) {
    for (unsigned x = 0; x < w; ++x) {
        unsigned c = in[4 * x], m = in[4 * x + 1], y = in[4 * x + 2], k = in[4 * x + 3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        out[x] = qRgb(int(c * k / 255), int(m * k / 255), int(y * k / 255));
    }
}

// Returns false with err.message filled when libjpeg gave up.
bool RunJpeg(JpegJob& job) {
    jpeg_decompress_struct& cinfo = job.cinfo;
    // A non-zero return means error_exit or the progress check jumped here; destroying the
    // decompressor frees all memory libjpeg holds.
    if (setjmp(job.err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    // Beyond this, libjpeg fails with JERR_NO_BACKING_STORE, which DecodeJpeg reports as a picture
    // too large to decode.
    cinfo.mem->max_memory_to_use = kMaxJpegMemory;
    job.progress.mgr.progress_monitor = JpegProgressCheck;
    job.progress.cinfo = &cinfo;
    cinfo.progress = &job.progress.mgr;
    job.input.source = job.source;
    job.input.mgr.init_source = JpegInitSource;
    job.input.mgr.fill_input_buffer = JpegFillInput;
    job.input.mgr.skip_input_data = JpegSkipInput;
    job.input.mgr.resync_to_restart = jpeg_resync_to_restart;
    job.input.mgr.term_source = JpegTermSource;
    cinfo.src = &job.input.mgr;
    jpeg_read_header(&cinfo, TRUE);
    job.width = cinfo.image_width;
    job.height = cinfo.image_height;
    job.progressive = cinfo.progressive_mode;
    // The pixel count is checked from the header, before any buffer for the picture exists.
    if (job.width * job.height > kMaxPicturePixels) {
        job.tooLarge = true;
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    // BGRA output matches the byte layout of Format_RGB32 scan lines, so rows decode straight into
    // the image; CMYK goes through a separate row.
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    // DCT scaling: the smallest size that still covers the box.
    cinfo.scale_num = 1;
    cinfo.scale_denom = 1;
    if (job.box.width() > 0 && job.box.height() > 0) {
        // Scales of 1/8, 1/4 and 1/2 are tried in that order, and the first that still covers the
        // box is kept. 4000 x 3000 for a 640 x 480 box gives 500 x 375 at 1/8, too small, so 1/4
        // with 1000 x 750 is used.
        for (unsigned denom : {8u, 4u, 2u}) {
            cinfo.scale_denom = denom;
            jpeg_calc_output_dimensions(&cinfo);
            if (cinfo.output_width >= unsigned(job.box.width()) && cinfo.output_height >= unsigned(job.box.height()))
                break;
            cinfo.scale_denom = 1;
        }
    }
    jpeg_start_decompress(&cinfo);
    const unsigned w = cinfo.output_width;
    const unsigned h = cinfo.output_height;
    job.image = QImage(int(w), int(h), QImage::Format_RGB32);
    if (job.image.isNull()) {
        job.noMemory = true;
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    if (cmyk) job.cmykRow.resize(size_t(w) * 4);
    while (cinfo.output_scanline < h) {
        const unsigned y = cinfo.output_scanline;
        auto* line = reinterpret_cast<QRgb*>(job.image.scanLine(int(y)));
        JSAMPROW row = cmyk ? job.cmykRow.data() : reinterpret_cast<JSAMPROW>(line);
        // A call that yields no row ends decoding; the rows not reached are filled below.
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) break;
        if (cmyk) ConvertCmykRow(job.cmykRow.data(), line, w, cinfo.saw_Adobe_marker);
    }
    // Rows never decoded are black.
    for (unsigned y = cinfo.output_scanline; y < h; ++y)
        std::fill_n(reinterpret_cast<QRgb*>(job.image.scanLine(int(y))), w, qRgb(0, 0, 0));
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

// ---- GIF --------------------------------------------------------------------

int GifRead(GifFileType* gif, GifByteType* buf, int len) {
    // giflib's input callback, reading from the source kept in UserData.
    auto* source = static_cast<PictureSource*>(gif->UserData);
    return len > 0 ? int(source->Read(buf, std::size_t(len))) : 0;
}

[[noreturn]] void GifFail(int code) {
    const char* text = GifErrorString(code);
    // The library's own words, in English.
    throw EInvalidGraphic(QT_TRANSLATE_NOOP("rvt::platform::Pictures", "Invalid GIF image: %1"),
                          {QString::fromLatin1(text ? text : "unknown error")});
}

// Closes the GIF on every path out of DecodeGif, exceptions included.
struct GifCloser {
    GifFileType* gif;
    ~GifCloser() {
        int ignored = 0;
        if (gif) DGifCloseFile(gif, &ignored);
    }
};

QImage DecodeGifFirstFrame(GifFileType* gif, QSize box) {
    int transparent = -1;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) GifFail(gif->Error);
        if (type == TERMINATE_RECORD_TYPE)
            throw EInvalidGraphic(
                QT_TRANSLATE_NOOP("rvt::platform::Pictures", "Invalid GIF image: it holds no picture"));
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR) GifFail(gif->Error);
            // In a graphic control block, ext[0] is its length, bit 0 of ext[1] the transparency
            // flag and ext[4] the index; a later block replaces the earlier choice.
            if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) transparent = (ext[1] & 1) ? ext[4] : -1;
            // The remaining sub-blocks of any extension are read and discarded until giflib
            // reports none.
            while (ext) {
                if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) GifFail(gif->Error);
            }
            continue;
        }
        // Only the first image is decoded; other records are skipped.
        if (type != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(gif) == GIF_ERROR) GifFail(gif->Error);

        const GifImageDesc& desc = gif->Image;
        const long long fw = desc.Width, fh = desc.Height;
        const long long left = desc.Left, top = desc.Top;
        CheckPixelCount(fw, fh);
        // The picture is the logical screen, grown if the frame lies outside it.
        const long long cw = std::max<long long>(gif->SWidth, left + fw);
        // A screen of 100 x 100 with a frame 30 wide at left 90 gives a picture 120 wide.
        const long long ch = std::max<long long>(gif->SHeight, top + fh);
        CheckPixelCount(cw, ch);
        if (cw <= 0 || ch <= 0)
            throw EInvalidGraphic(QT_TRANSLATE_NOOP("rvt::platform::Pictures", "Invalid GIF image: it has no pixels"));
        const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        if (!map || !map->Colors || map->ColorCount <= 0)
            throw EInvalidGraphic(
                QT_TRANSLATE_NOOP("rvt::platform::Pictures", "Invalid GIF image: it has no colour table"));

        // The reducer keeps alpha, so the transparent index and the area outside the frame stay
        // transparent.
        RowReducer picture(int(cw), int(ch), box, true);
        // A frame without pixels yields the empty, fully transparent picture.
        if (fw == 0 || fh == 0) return picture.Take();

        std::vector<GifPixelType> line(static_cast<size_t>(fw), 0);
        std::vector<QRgb> row(static_cast<size_t>(fw));
        auto putRow = [&](long long y) {
            for (long long x = 0; x < fw; ++x) {
                const int idx = line[size_t(x)];
                // The transparent index is tested before the range check, so it counts even beyond
                // the table.
                if (idx == transparent)
                    row[size_t(x)] = qRgba(0, 0, 0, 0);
                else if (idx >= map->ColorCount)
                    row[size_t(x)] = qRgb(0, 0, 0);  // index beyond the table: black
                else
                    row[size_t(x)] = qRgb(map->Colors[idx].Red, map->Colors[idx].Green, map->Colors[idx].Blue);
            }
            picture.Add(int(top + y), int(left), row.data(), int(fw));
        };
        if (desc.Interlace) {
            // Interlaced rows arrive as 0, 8, 16..., then 4, 12..., then 2, 6..., then 1, 3...;
            // putRow places each at its own y.
            static const int start[] = {0, 4, 2, 1};
            static const int step[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass) {
                for (long long y = start[pass]; y < fh; y += step[pass]) {
                    if (DGifGetLine(gif, line.data(), int(fw)) == GIF_ERROR) GifFail(gif->Error);
                    putRow(y);
                }
            }
        } else {
            for (long long y = 0; y < fh; ++y) {
                if (DGifGetLine(gif, line.data(), int(fw)) == GIF_ERROR) GifFail(gif->Error);
                putRow(y);
            }
        }
        return picture.Take();
    }
}

// ---- BMP --------------------------------------------------------------------

// `text` is marked with QT_TRANSLATE_NOOP("rvt::platform::Pictures", ...).
[[noreturn]] void BitmapFail(const char* text, const QStringList& arguments = {}) {
    throw EInvalidGraphic(text, arguments);
}

// Little-endian: the bytes {0x36, 0x04} give 0x0436.
std::uint32_t Le(const unsigned char* p, int n) {
    std::uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// One channel of a bit-field pixel, scaled to 0..255.
struct Field {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t max = 0;

    // shift counts the mask's trailing zero bits and max is the mask shifted down: 0x03E0 gives
    // shift 5 and max 31, so a field value of 16 scales to 16 x 255 / 31 = 131.
    explicit Field(std::uint32_t m = 0) : mask(m) {
        if (!m) return;
        while (!(m & 1)) {
            m >>= 1;
            ++shift;
        }
        max = m;
    }
    // A zero mask reads as 0.
    int operator()(std::uint32_t px) const { return max ? int(std::uint64_t((px & mask) >> shift) * 255 / max) : 0; }
};

// Gathers pixels into pieces of a row and hands them on, so that a row of
// any width takes a small buffer.
class PixelPen {
public:
    explicit PixelPen(RowReducer& out) : out_(out) {}
    void MoveTo(int x, int y) {
        // The pending piece is flushed first, so a piece never spans two rows or a jump.
        Flush();
        x_ = x;
        y_ = y;
    }
    void Put(QRgb p) {
        buf_[n_++] = p;
        if (n_ == kPiece) Flush();
    }
    void Flush() {
        if (n_) out_.Add(y_, x_, buf_.data(), n_);
        // x_ advances past what was flushed, so the next piece continues the row.
        x_ += n_;
        n_ = 0;
    }
    // The column the next Put lands in, counting pixels not yet flushed.
    int X() const { return x_ + n_; }

private:
    static constexpr int kPiece = 16384;
    RowReducer& out_;
    std::vector<QRgb> buf_ = std::vector<QRgb>(kPiece);
    int n_ = 0;
    int x_ = 0, y_ = 0;
};

// Reads the file header and info header, the colour masks and table, then seeks to the pixel data
// and streams it row by row into a RowReducer.
class BitmapReader {
public:
    BitmapReader(PictureSource& source, QSize box) : src_(source), box_(box) {}

    QImage Read() {
        // Room for the 14-byte file header and the largest info header of 124 bytes.
        unsigned char head[14 + 124] = {};
        // The first 18 bytes hold the file header and the info header's size.
        if (src_.Read(head, 18) != 18 || head[0] != 'B' || head[1] != 'M')
            BitmapFail(QT_TRANSLATE_NOOP("rvt::platform::Pictures", "Invalid bitmap image: it is no Windows bitmap"));
        const std::uint32_t offBits = Le(head + 10, 4);
        const std::uint32_t infoSize = Le(head + 14, 4);
        const bool core = infoSize == 12;
        if (!core && infoSize != 16 && infoSize != 40 && infoSize != 52 && infoSize != 56 && infoSize != 64 &&
            infoSize != 108 && infoSize != 124)
            BitmapFail(QT_TRANSLATE_NOOP("rvt::platform::Pictures", "Invalid bitmap image: unknown header"));
        // infoSize is at most 124 here, so the rest of the header fits in head.
        if (src_.Read(head + 18, infoSize - 4) != infoSize - 4)
            BitmapFail(QT_TRANSLATE_NOOP("rvt::platform::Pictures", "Invalid bitmap image: the file is cut short"));
        const unsigned char* info = head + 14;
        long long w, h;
        int bits;
        std::uint32_t compression = 0;
        if (core) {
            w = Le(info + 4, 2);
            h = Le(info + 6, 2);
            bits = int(Le(info + 10, 2));
        } else {
            // Width and height are signed here; a negative height means rows stored from the top
            // down.
            w = std::int32_t(Le(info + 4, 4));
            h = std::int32_t(Le(info + 8, 4));
            bits = int(Le(info + 14, 2));
            // The 16-byte header ends before the compression field, which then stays 0,
            // uncompressed.
            if (infoSize >= 20) compression = Le(info + 16, 4);
        }
        const bool os2 = infoSize == 16 || infoSize == 64;
        const bool topDown = h < 0;
        h = h < 0 ? -h : h;
        if (w <= 0 || h <= 0)
            BitmapFail(QT_TRANSLATE_NOOP("rvt::platform::Pictures", "Invalid bitmap image: it has no pixels"));
        CheckPixelCount(w, h);
        if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
            BitmapFail(QT_TRANSLATE_NOOP("rvt::platform::Pictures", "Invalid bitmap image: %1 bits per pixel"),
                       {QString::number(bits)});
        enum { RGB = 0, RLE8 = 1, RLE4 = 2, BITFIELDS = 3, ALPHABITFIELDS = 6 };
        const bool rle = compression == RLE8 || compression == RLE4;
        // Each compression is only accepted with its bit depth, and the 16- and 64-byte headers
        // only with none or run lengths.
        if ((os2 && compression > RLE4) || (compression == RLE8 && bits != 8) || (compression == RLE4 && bits != 4) ||
            ((compression == BITFIELDS || compression == ALPHABITFIELDS) && bits != 16 && bits != 32) ||
            (compression != RGB && !rle && compression != BITFIELDS && compression != ALPHABITFIELDS))
            BitmapFail(QT_TRANSLATE_NOOP("rvt::platform::Pictures", "Invalid bitmap image: unsupported compression %1"),
                       {QString::number(compression)});
        // Run-length data is read bottom row first, so a top-down file is refused.
        if (rle && topDown)
            BitmapFail(QT_TRANSLATE_NOOP("rvt::platform::Pictures",
                                         "Invalid bitmap image: run-length coding from the top down"));

        // Bit fields: in the header from its third version on, else after it.
        bool alpha = false;
        // Without masks, 16 bits are five bits per colour and 32 bits are eight, with no alpha.
        if (bits == 16) {
            red_ = Field(0x7C00), green_ = Field(0x03E0), blue_ = Field(0x001F);
        } else {
            red_ = Field(0xFF0000), green_ = Field(0xFF00), blue_ = Field(0xFF);
        }
        if (compression == BITFIELDS || compression == ALPHABITFIELDS) {
            unsigned char masks[16] = {};
            const int count = compression == ALPHABITFIELDS ? 4 : 3;
            // Headers of 52 bytes and more hold the masks from offset 40, and the copy is clamped
            // to the header: at 52 bytes only three masks are copied, and the alpha mask stays
            // zero.
            if (infoSize >= 52) {
                std::memcpy(masks, info + 40, std::min<std::uint32_t>(16, infoSize - 40));
            } else if (src_.Read(masks, std::size_t(count) * 4) != std::size_t(count) * 4) {
                BitmapFail(QT_TRANSLATE_NOOP("rvt::platform::Pictures", "Invalid bitmap image: the file is cut short"));
            }
            red_ = Field(Le(masks, 4)), green_ = Field(Le(masks + 4, 4)), blue_ = Field(Le(masks + 8, 4));
            // A zero alpha mask leaves the alpha flag off and every pixel opaque.
            if (count == 4 || infoSize >= 56) {
                alpha_ = Field(Le(masks + 12, 4));
                alpha = alpha_.mask != 0;
            }
        }

        // The colour table, for 8 bits and fewer.
        if (bits <= 8) {
            // The count of colours used sits at offset 32; 0 or more than 2^bits means a full
            // table. Core tables have 3-byte entries, the others 4.
            std::uint32_t used = core ? 0 : (infoSize >= 36 ? Le(info + 32, 4) : 0);
            const std::uint32_t most = 1u << bits;
            const std::uint32_t entries = used == 0 || used > most ? most : used;
            const std::size_t entrySize = core ? 3 : 4;
            std::vector<unsigned char> table(entries * entrySize);
            const std::size_t got = src_.Read(table.data(), table.size());
            // The palette always has 2^bits entries; entries missing or cut short stay black.
            palette_.assign(most, qRgb(0, 0, 0));
            for (std::size_t i = 0; i < entries && (i + 1) * entrySize <= got; ++i)
                palette_[i] = qRgb(table[i * entrySize + 2], table[i * entrySize + 1], table[i * entrySize]);
        }
        // An offset that points inside the headers is ignored, and reading goes on where the table
        // ended.
        if (offBits >= 14 + infoSize && !src_.Seek(offBits))
            BitmapFail(QT_TRANSLATE_NOOP("rvt::platform::Pictures", "Invalid bitmap image: the file is cut short"));

        RowReducer picture(int(w), int(h), box_, alpha);
        PixelPen pen(picture);
        if (rle)
            ReadRunLengths(pen, int(w), int(h), compression == RLE4);
        else
            ReadRows(pen, int(w), int(h), bits, topDown);
        pen.Flush();
        ThrowReadError(src_);
        return picture.Take();
    }

private:
    QRgb Palette(unsigned index) const { return index < palette_.size() ? palette_[index] : qRgb(0, 0, 0); }

    void ReadRows(PixelPen& pen, int w, int h, int bits, bool topDown) {
        // Rows are padded to 4 bytes: width 5 at 24 bits is 15 bytes, stored as 16.
        const std::size_t stride = ((std::size_t(w) * std::size_t(bits) + 31) / 32) * 4;
        // Read in pieces of whole bytes that hold whole pixels.
        std::vector<unsigned char> piece(std::min<std::size_t>(stride, 64 * 1024));
        for (int r = 0; r < h; ++r) {
            pen.MoveTo(0, topDown ? r : h - 1 - r);
            std::size_t done = 0;
            int x = 0;
            while (done < stride) {
                std::size_t want = std::min(piece.size(), stride - done);
                // At 24 bits, a piece is cut to a multiple of 3 unless it ends the row, so no
                // pixel spans two pieces; a 65536-byte piece becomes 65535.
                if (bits == 24) want -= want % 3 == 0 || want == stride - done ? 0 : want % 3;
                if (src_.Read(piece.data(), want) != want)
                    BitmapFail(
                        QT_TRANSLATE_NOOP("rvt::platform::Pictures", "Invalid bitmap image: the file is cut short"));
                done += want;
                x = Convert(pen, piece.data(), want, x, w, bits);
            }
        }
    }

    // Converts `n` bytes of a row; returns the next column.
    int Convert(PixelPen& pen, const unsigned char* p, std::size_t n, int x, int w, int bits) {
        switch (bits) {
        case 1:
        case 4:
        case 8: {
            const int per = 8 / bits;
            const unsigned mask = (1u << bits) - 1;
            for (std::size_t i = 0; i < n && x < w; ++i)
                for (int k = per - 1; k >= 0 && x < w; --k, ++x) pen.Put(Palette((p[i] >> (k * bits)) & mask));
            break;
        }
        case 16:
            for (std::size_t i = 0; i + 2 <= n && x < w; i += 2, ++x) pen.Put(Pixel(Le(p + i, 2)));
            break;
        case 24:
            for (std::size_t i = 0; i + 3 <= n && x < w; i += 3, ++x) pen.Put(qRgb(p[i + 2], p[i + 1], p[i]));
            break;
        case 32:
            for (std::size_t i = 0; i + 4 <= n && x < w; i += 4, ++x) pen.Put(Pixel(Le(p + i, 4)));
            break;
        }
        return x;
    }

    QRgb Pixel(std::uint32_t v) const { return qRgba(red_(v), green_(v), blue_(v), alpha_.mask ? alpha_(v) : 255); }

    // Run-length coded rows, bottom row first. Pixels the coding skips show
    // the table's first colour.
    void ReadRunLengths(PixelPen& pen, int w, int h, bool four) {
        int x = 0, r = 0;  // r: rows from the bottom
        pen.MoveTo(0, h - 1);
        // Fills the skipped pixels with colour 0 until the position is reached, moving the pen to
        // each new row and stopping at the top.
        auto fillTo = [&](int toX, int toRow) {
            // Skipped pixels up to (toX, toRow), row by row.
            toX = std::min(toX, w);
            while (r < h && (r < toRow || x < toX)) {
                const int end = r < toRow ? w : toX;
                for (; x < end; ++x) pen.Put(Palette(0));
                if (r < toRow) {
                    ++r;
                    x = 0;
                    if (r < h)
                        pen.MoveTo(0, h - 1 - r);
                    else
                        return;
                }
            }
        };
        // x keeps counting past w without drawing, so a run that overflows is caught after it
        // ends.
        auto put = [&](unsigned index) {
            if (x < w) pen.Put(Palette(index));
            ++x;
        };
        unsigned char pair[2];
        while (r < h && src_.Read(pair, 2) == 2) {
            if (pair[0] > 0) {  // a run of one index, or two alternating
                // At 4 bits, runs alternate the high and low nibble: (5, 0x12) gives 1, 2, 1, 2,
                // 1.
                for (int i = 0; i < pair[0]; ++i) put(four ? ((i & 1) ? pair[1] & 0x0F : pair[1] >> 4) : pair[1]);
                continue;
            }
            if (pair[1] == 0) {  // end of line
                fillTo(0, r + 1);
            } else if (pair[1] == 1) {  // end of bitmap
                break;
            } else if (pair[1] == 2) {  // delta
                unsigned char d[2];
                if (src_.Read(d, 2) != 2) break;
                fillTo(x + d[0], r + d[1]);
                // After a delta, the pen restarts at the new column.
                if (r < h) pen.MoveTo(x, h - 1 - r);
            } else {  // a literal run, padded to 16 bits
                const int count = pair[1];
                // A 4-bit literal of 5 indices takes 3 bytes, padded to 4 so the next pair starts
                // on an even byte; at most 255 + 1 bytes fit lit.
                const std::size_t bytes = four ? std::size_t(count + 1) / 2 : std::size_t(count);
                unsigned char lit[256];
                if (src_.Read(lit, bytes + (bytes & 1)) < bytes) break;
                for (int i = 0; i < count; ++i) put(four ? ((i & 1) ? lit[i / 2] & 0x0F : lit[i / 2] >> 4) : lit[i]);
            }
            if (x > w) {
                // Runs past the right edge are dropped; the pen stays at the edge.
                x = w;
                pen.MoveTo(w, h - 1 - r);
            }
        }
        // Rows left when the data ends early, or at an end-of-bitmap code, are filled with colour
        // 0.
        fillTo(0, h);
    }

    PictureSource& src_;
    QSize box_;
    std::vector<QRgb> palette_;
    Field red_, green_, blue_, alpha_;
};

// ---- icons ------------------------------------------------------------------

// A picture source as a device for Qt's reader.
class SourceDevice : public QIODevice {
public:
    // Opened read-only at once, with random access over the whole source.
    explicit SourceDevice(PictureSource& source) : source_(source) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return false; }
    qint64 size() const override { return qint64(source_.Size()); }
    // Qt's position and the source's move together; a seek past the end fails.
    bool seek(qint64 pos) override { return QIODevice::seek(pos) && source_.Seek(std::uint64_t(pos)); }

protected:
    qint64 readData(char* data, qint64 max) override {
        // The source is set to Qt's position before every read, so the two agree even if something
        // else moved the source.
        source_.Seek(std::uint64_t(pos()));
        return qint64(source_.Read(data, std::size_t(max)));
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    PictureSource& source_;
};

}  // namespace

// An empty file is refused before libjpeg sees it. The job lives on the heap because of its 64 KiB
// buffer, and its libjpeg structures are zeroed so that callbacks not set stay null. The error
// manager is installed before RunJpeg creates the decompressor.
QImage DecodeJpeg(PictureSource& source, QSize box, DecodeWarnings* warnings) {
    if (source.Size() == 0)
        throw EInvalidGraphic(QT_TRANSLATE_NOOP("rvt::platform::Pictures", "Invalid JPEG image: the file is empty"));
    auto job = std::make_unique<JpegJob>();
    job->source = &source;
    job->box = box;
    std::memset(&job->cinfo, 0, sizeof job->cinfo);
    std::memset(&job->progress, 0, sizeof job->progress);
    std::memset(&job->input.mgr, 0, sizeof job->input.mgr);
    job->cinfo.err = jpeg_std_error(&job->err.mgr);
    job->err.mgr.error_exit = JpegErrorExit;
    job->err.mgr.output_message = JpegOutputMessage;
    job->err.mgr.emit_message = JpegEmitMessage;
    job->err.message[0] = '\0';
    job->err.warningCount = 0;
    const bool ok = RunJpeg(*job);
    // A read error is reported ahead of any decoding error it may have caused.
    ThrowReadError(source);
    if (!ok) {
        if (job->tooLarge) TooLarge(job->width, job->height);
        if (job->noMemory)
            throw EInvalidGraphic(QT_TRANSLATE_NOOP("rvt::platform::Pictures", "Not enough memory for the picture"));
        // libjpeg holds all coefficients of a picture of several scans at once.
        if (job->err.mgr.msg_code == JERR_NO_BACKING_STORE)
            throw EInvalidGraphic(
                job->progressive ? QT_TRANSLATE_NOOP("rvt::platform::Pictures",
                                                     "Progressive JPEG picture is too large to decode (%1 x %2 pixels)")
                                 : QT_TRANSLATE_NOOP("rvt::platform::Pictures",
                                                     "JPEG picture is too large to decode (%1 x %2 pixels)"),
                {QString::number(job->width), QString::number(job->height)});
        // The library's own words, in English.
        throw EInvalidGraphic(QT_TRANSLATE_NOOP("rvt::platform::Pictures", "Invalid JPEG image: %1"),
                              {QString::fromLatin1(job->err.message)});
    }
    // Warnings are handed out only for a picture that decoded.
    if (warnings)
        for (int i = 0; i < job->err.warningCount; ++i) warnings->push_back(job->err.warnings[i]);
    return std::move(job->image);
}

QImage DecodeJpeg(const unsigned char* data, std::size_t size, QSize box, DecodeWarnings* warnings) {
    PictureSource source(data, size);
    return DecodeJpeg(source, box, warnings);
}

QImage DecodeGif(PictureSource& source, QSize box) {
    int err = 0;
    // DGifOpen reads the header through GifRead, so a failed open is first checked for a read
    // error.
    GifCloser closer{DGifOpen(&source, GifRead, &err)};
    if (!closer.gif) {
        ThrowReadError(source);
        GifFail(err);
    }
    // The logical screen is checked before any frame is read.
    CheckPixelCount(closer.gif->SWidth, closer.gif->SHeight);
    try {
        return DecodeGifFirstFrame(closer.gif, box);
    } catch (const EInvalidGraphic&) {
        ThrowReadError(source);
        throw;
    }
}

QImage DecodeGif(const unsigned char* data, std::size_t size, QSize box) {
    PictureSource source(data, size);
    return DecodeGif(source, box);
}

QImage DecodeBmp(PictureSource& source, QSize box) {
    try {
        return BitmapReader(source, box).Read();
    } catch (const EInvalidGraphic&) {
        ThrowReadError(source);
        throw;
    }
}

QImage DecodeIcon(PictureSource& source) {
    SourceDevice device(source);
    // The format is fixed to ico, and the content is not sniffed.
    QImageReader reader(&device, "ico");
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    // An icon is at most 256 x 256 pixels; an entry claiming more is refused.
    reader.setAllocationLimit(64);
    if (!reader.canRead()) {
        ThrowReadError(source);
        throw EInvalidGraphic(QT_TRANSLATE_NOOP("rvt::platform::Pictures", "Invalid icon image"));
    }
    const QSize s = reader.size();
    // The size is checked when the reader reports it ahead of decoding.
    if (s.isValid()) CheckPixelCount(s.width(), s.height());
    QImage img;
    if (!reader.read(&img) || img.isNull()) {
        ThrowReadError(source);
        throw EInvalidGraphic(QT_TRANSLATE_NOOP("rvt::platform::Pictures", "Invalid icon image: %1"),
                              {reader.errorString()});
    }
    return img;
}

}  // namespace rvt::platform
