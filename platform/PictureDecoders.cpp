// The picture decoders. libjpeg and giflib are called directly; bmp and ico
// use Qt's readers restricted to that one format.
#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <gif_lib.h>

#include "platform/Pictures.h"

namespace rvt::platform {

namespace {

[[noreturn]] void TooLarge(long long w, long long h)
{
    throw EInvalidGraphic(QT_TRANSLATE_NOOP("rvt::platform::Pictures", "Picture is too large (%1 x %2 pixels)"), {QString::number(w), QString::number(h)});
}

void CheckPixelCount(long long w, long long h)
{
    if (w > 0 && h > 0 && w * h > kMaxPicturePixels)
        TooLarge(w, h);
}

// ---- JPEG -------------------------------------------------------------------

// A progressive file with thousands of scans decodes for minutes; real
// pictures have a handful.
constexpr int kMaxJpegScans = 500;
// Bound on libjpeg's own buffers (whole-image coefficient arrays of
// progressive pictures); beyond it libjpeg fails cleanly.
constexpr long kMaxJpegMemory = 768L * 1024 * 1024;

struct JpegError {
    jpeg_error_mgr mgr;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void JpegErrorExit(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

void JpegOutputMessage(j_common_ptr) {}  // warnings are not shown

struct JpegProgress {
    jpeg_progress_mgr mgr;
    j_decompress_ptr cinfo;
};

void JpegProgressCheck(j_common_ptr cinfo)
{
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > kMaxJpegScans) {
        auto* err = reinterpret_cast<JpegError*>(cinfo->err);
        std::snprintf(err->message, sizeof err->message, "too many scans (more than %d)", kMaxJpegScans);
        std::longjmp(err->jump, 1);
    }
}

// Everything that must survive a longjmp lives here, outside the frame that
// calls setjmp, so no C++ object is skipped or left indeterminate.
struct JpegJob {
    const unsigned char* data;
    std::size_t size;
    QSize box;
    jpeg_decompress_struct cinfo;
    JpegError err;
    JpegProgress progress;
    QImage image;
    std::vector<unsigned char> cmykRow;
    bool tooLarge = false;
    bool noMemory = false;
    long long width = 0, height = 0;
};

void ConvertCmykRow(const unsigned char* in, QRgb* out, unsigned w, bool inverted)
{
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
bool RunJpeg(JpegJob& job)
{
    jpeg_decompress_struct& cinfo = job.cinfo;
    if (setjmp(job.err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = kMaxJpegMemory;
    job.progress.mgr.progress_monitor = JpegProgressCheck;
    job.progress.cinfo = &cinfo;
    cinfo.progress = &job.progress.mgr;
    jpeg_mem_src(&cinfo, job.data, static_cast<unsigned long>(job.size));
    jpeg_read_header(&cinfo, TRUE);
    job.width = cinfo.image_width;
    job.height = cinfo.image_height;
    if (job.width * job.height > kMaxPicturePixels) {
        job.tooLarge = true;
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    // DCT scaling: the smallest size that still covers the box.
    cinfo.scale_num = 1;
    cinfo.scale_denom = 1;
    if (job.box.width() > 0 && job.box.height() > 0) {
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
    if (cmyk)
        job.cmykRow.resize(size_t(w) * 4);
    while (cinfo.output_scanline < h) {
        const unsigned y = cinfo.output_scanline;
        auto* line = reinterpret_cast<QRgb*>(job.image.scanLine(int(y)));
        JSAMPROW row = cmyk ? job.cmykRow.data() : reinterpret_cast<JSAMPROW>(line);
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1)
            break;
        if (cmyk)
            ConvertCmykRow(job.cmykRow.data(), line, w, cinfo.saw_Adobe_marker);
    }
    for (unsigned y = cinfo.output_scanline; y < h; ++y)
        std::fill_n(reinterpret_cast<QRgb*>(job.image.scanLine(int(y))), w, qRgb(0, 0, 0));
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

// ---- GIF --------------------------------------------------------------------

struct GifSource {
    const unsigned char* data;
    std::size_t size;
    std::size_t pos;
};

int GifRead(GifFileType* gif, GifByteType* buf, int len)
{
    auto* src = static_cast<GifSource*>(gif->UserData);
    if (len <= 0)
        return 0;
    const std::size_t n = std::min<std::size_t>(std::size_t(len), src->size - src->pos);
    std::memcpy(buf, src->data + src->pos, n);
    src->pos += n;
    return int(n);
}

[[noreturn]] void GifFail(int code)
{
    const char* text = GifErrorString(code);
    // The library's own words, in English.
    throw EInvalidGraphic(QT_TRANSLATE_NOOP("rvt::platform::Pictures", "Invalid GIF image: %1"),
                          {QString::fromLatin1(text ? text : "unknown error")});
}

struct GifCloser {
    GifFileType* gif;
    ~GifCloser()
    {
        int ignored = 0;
        if (gif)
            DGifCloseFile(gif, &ignored);
    }
};

QImage DecodeGifFirstFrame(GifFileType* gif)
{
    int transparent = -1;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR)
            GifFail(gif->Error);
        if (type == TERMINATE_RECORD_TYPE)
            throw EInvalidGraphic(QT_TRANSLATE_NOOP("rvt::platform::Pictures", "Invalid GIF image: it holds no picture"));
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR)
                GifFail(gif->Error);
            if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4)
                transparent = (ext[1] & 1) ? ext[4] : -1;
            while (ext) {
                if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR)
                    GifFail(gif->Error);
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE)
            continue;
        if (DGifGetImageDesc(gif) == GIF_ERROR)
            GifFail(gif->Error);

        const GifImageDesc& desc = gif->Image;
        const long long fw = desc.Width, fh = desc.Height;
        const long long left = desc.Left, top = desc.Top;
        CheckPixelCount(fw, fh);
        // The picture is the logical screen, grown if the frame lies outside it.
        const long long cw = std::max<long long>(gif->SWidth, left + fw);
        const long long ch = std::max<long long>(gif->SHeight, top + fh);
        CheckPixelCount(cw, ch);
        if (cw <= 0 || ch <= 0)
            throw EInvalidGraphic(QT_TRANSLATE_NOOP("rvt::platform::Pictures", "Invalid GIF image: it has no pixels"));
        const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
        if (!map || !map->Colors || map->ColorCount <= 0)
            throw EInvalidGraphic(QT_TRANSLATE_NOOP("rvt::platform::Pictures", "Invalid GIF image: it has no colour table"));

        QImage img(int(cw), int(ch), QImage::Format_ARGB32);
        if (img.isNull())
            throw EInvalidGraphic(QT_TRANSLATE_NOOP("rvt::platform::Pictures", "Not enough memory for the picture"));
        img.fill(Qt::transparent);
        if (fw == 0 || fh == 0)
            return img;

        std::vector<GifPixelType> line(size_t(fw), 0);
        auto putRow = [&](long long y) {
            auto* out = reinterpret_cast<QRgb*>(img.scanLine(int(top + y))) + left;
            for (long long x = 0; x < fw; ++x) {
                const int idx = line[size_t(x)];
                if (idx == transparent)
                    continue;
                if (idx >= map->ColorCount) {
                    out[x] = qRgb(0, 0, 0);  // index beyond the table: black
                    continue;
                }
                const GifColorType& c = map->Colors[idx];
                out[x] = qRgb(c.Red, c.Green, c.Blue);
            }
        };
        if (desc.Interlace) {
            static const int start[] = {0, 4, 2, 1};
            static const int step[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass) {
                for (long long y = start[pass]; y < fh; y += step[pass]) {
                    if (DGifGetLine(gif, line.data(), int(fw)) == GIF_ERROR)
                        GifFail(gif->Error);
                    putRow(y);
                }
            }
        } else {
            for (long long y = 0; y < fh; ++y) {
                if (DGifGetLine(gif, line.data(), int(fw)) == GIF_ERROR)
                    GifFail(gif->Error);
                putRow(y);
            }
        }
        return img;
    }
}

// ---- BMP --------------------------------------------------------------------

long long ReadLe(const unsigned char* p, int n, bool isSigned)
{
    unsigned long long v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    if (isSigned && n == 4)
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
    return static_cast<long long>(v);
}

// Qt's reader reports no size for a bitmap it will not read; the header says
// what a hostile file claims, so the refusal can say so.
void CheckBitmapHeader(const unsigned char* p, std::size_t size)
{
    if (size < 26 || p[0] != 'B' || p[1] != 'M')
        return;
    const long long headerSize = ReadLe(p + 14, 4, false);
    long long w = 0, h = 0;
    if (headerSize == 12) {
        w = ReadLe(p + 18, 2, false);
        h = ReadLe(p + 20, 2, false);
    } else {
        w = ReadLe(p + 18, 4, true);
        h = ReadLe(p + 22, 4, true);
    }
    CheckPixelCount(w < 0 ? -w : w, h < 0 ? -h : h);
}

}  // namespace

QImage DecodeJpeg(const unsigned char* data, std::size_t size, QSize box)
{
    if (size == 0)
        throw EInvalidGraphic(QT_TRANSLATE_NOOP("rvt::platform::Pictures", "Invalid JPEG image: the file is empty"));
    auto job = std::make_unique<JpegJob>();
    job->data = data;
    job->size = size;
    job->box = box;
    std::memset(&job->cinfo, 0, sizeof job->cinfo);
    std::memset(&job->progress, 0, sizeof job->progress);
    job->cinfo.err = jpeg_std_error(&job->err.mgr);
    job->err.mgr.error_exit = JpegErrorExit;
    job->err.mgr.output_message = JpegOutputMessage;
    job->err.message[0] = '\0';
    if (!RunJpeg(*job)) {
        if (job->tooLarge)
            TooLarge(job->width, job->height);
        if (job->noMemory)
            throw EInvalidGraphic(QT_TRANSLATE_NOOP("rvt::platform::Pictures", "Not enough memory for the picture"));
        // The library's own words, in English.
        throw EInvalidGraphic(QT_TRANSLATE_NOOP("rvt::platform::Pictures", "Invalid JPEG image: %1"), {QString::fromLatin1(job->err.message)});
    }
    return std::move(job->image);
}

QImage DecodeGif(const unsigned char* data, std::size_t size)
{
    GifSource src{data, size, 0};
    int err = 0;
    GifCloser closer{DGifOpen(&src, GifRead, &err)};
    if (!closer.gif)
        GifFail(err);
    CheckPixelCount(closer.gif->SWidth, closer.gif->SHeight);
    return DecodeGifFirstFrame(closer.gif);
}

QImage DecodeQtFormat(const char* format, const char* data, std::size_t size)
{
    const bool icon = std::strcmp(format, "ico") == 0;
    const char* invalid = icon ? QT_TRANSLATE_NOOP("rvt::platform::Pictures", "Invalid icon image") : QT_TRANSLATE_NOOP("rvt::platform::Pictures", "Invalid bitmap image");
    const char* tooLarge = icon ? QT_TRANSLATE_NOOP("rvt::platform::Pictures", "Invalid icon image: the file is too large")
                                : QT_TRANSLATE_NOOP("rvt::platform::Pictures", "Invalid bitmap image: the file is too large");
    const char* failed = icon ? QT_TRANSLATE_NOOP("rvt::platform::Pictures", "Invalid icon image: %1") : QT_TRANSLATE_NOOP("rvt::platform::Pictures", "Invalid bitmap image: %1");
    if (!icon)
        CheckBitmapHeader(reinterpret_cast<const unsigned char*>(data), size);
    if (size > std::size_t(std::numeric_limits<int>::max()))
        throw EInvalidGraphic(tooLarge);
    QByteArray bytes = QByteArray::fromRawData(data, qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    // Room for the largest picture we accept, as 32-bit pixels.
    reader.setAllocationLimit(int(kMaxPicturePixels * 4 / (1024 * 1024)) + 1);
    if (!reader.canRead())
        throw EInvalidGraphic(invalid);
    const QSize s = reader.size();
    if (s.isValid())
        CheckPixelCount(s.width(), s.height());
    QImage img;
    if (!reader.read(&img) || img.isNull())
        throw EInvalidGraphic(failed, {reader.errorString()});
    return img;
}

}  // namespace rvt::platform
