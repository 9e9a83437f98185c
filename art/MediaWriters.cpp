/*
 * Turns QImage pictures into file bytes: JPEG through libjpeg, GIF through giflib, uncompressed
 * 24-bit BMP, and an AVI whose video stream holds one JPEG per frame. MjpegAviWriter collects
 * encoded frames through AddFrame and builds the whole RIFF file in Finish. BeginChunk and
 * EndChunk reserve each chunk's size field and patch it once the contents are known. All
 * multi-byte values are written little-endian. WriteFileBytes stores any of these buffers on disk,
 * and failures surface as std::runtime_error.
 */
#include "art/MediaWriters.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <unordered_map>

#include <gif_lib.h>
#include <jpeglib.h>

namespace rvt::art {

namespace {

void PutU16(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<unsigned char>(v & 0xFF));
    b.push_back(static_cast<unsigned char>(v >> 8));
}

void PutU32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xFF));
}

void PutFourCC(Bytes& b, const char* cc) { b.insert(b.end(), cc, cc + 4); }

// Overwrites four bytes already present at `at`; used for the sizes that BeginChunk writes as 0.
void PatchU32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>((v >> (8 * i)) & 0xFF);
}

// Opens a chunk ("LIST"/"RIFF" with a form type, or a plain one); returns
// where its size goes.
std::size_t BeginChunk(Bytes& b, const char* id, const char* form = nullptr) {
    PutFourCC(b, id);
    const std::size_t sizeAt = b.size();
    PutU32(b, 0);
    if (form) PutFourCC(b, form);
    return sizeAt;
}

void EndChunk(Bytes& b, std::size_t sizeAt) {
    // The size counts everything after the size field, form type included, so a LIST with a form
    // type and 10 bytes of content gets 14.
    PatchU32(b, sizeAt, static_cast<std::uint32_t>(b.size() - sizeAt - 4));
    if (b.size() % 2) b.push_back(0);  // chunks are word aligned; the pad is not counted
}

struct JpegErrorExit {
    // Installed as libjpeg's error_exit, turning a fatal library error into an exception that
    // EncodeJpeg's catch block handles.
    static void Fail(j_common_ptr cinfo) {
        char msg[JMSG_LENGTH_MAX];
        (*cinfo->err->format_message)(cinfo, msg);
        throw std::runtime_error(std::string("JPEG encoding failed: ") + msg);
    }
};

}  // namespace

Bytes EncodeJpeg(const QImage& image, int quality, bool progressive) {
    // RGB888 matches input_components = 3 and JCS_RGB; each scanline is passed on its own, so any
    // row padding is never read.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jerr.error_exit = &JpegErrorExit::Fail;
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_create_compress(&cinfo);
    try {
        // libjpeg allocates and grows the output buffer; it is released with std::free on both the
        // success and failure paths.
        jpeg_mem_dest(&cinfo, &out, &outSize);
        cinfo.image_width = static_cast<JDIMENSION>(rgb.width());
        cinfo.image_height = static_cast<JDIMENSION>(rgb.height());
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_RGB;
        jpeg_set_defaults(&cinfo);
        // Set after jpeg_set_defaults, which would otherwise reset the quality tables; TRUE keeps
        // the tables within baseline limits.
        jpeg_set_quality(&cinfo, quality, TRUE);
        if (progressive) jpeg_simple_progression(&cinfo);
        jpeg_start_compress(&cinfo, TRUE);
        while (cinfo.next_scanline < cinfo.image_height) {
            JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(static_cast<int>(cinfo.next_scanline)));
            jpeg_write_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_compress(&cinfo);
    } catch (...) {
        jpeg_destroy_compress(&cinfo);
        std::free(out);
        throw;
    }
    jpeg_destroy_compress(&cinfo);
    Bytes result(out, out + outSize);
    std::free(out);
    return result;
}

namespace {
int GifWrite(GifFileType* gif, const GifByteType* data, int len) {
    // UserData is the Bytes passed to EGifOpen; returning len tells giflib the whole block was
    // taken.
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + len);
    return len;
}
}  // namespace

Bytes EncodeGif(const QImage& image) {
    // Median-cut reduction to 256 colours (giflib's quantizer).
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    const auto w = static_cast<std::size_t>(rgb.width());
    const auto h = static_cast<std::size_t>(rgb.height());
    // One plane per primary plus one index per pixel, as GifQuantizeBuffer takes them.
    std::vector<GifByteType> red(w * h), green(w * h), blue(w * h), indexes(w * h);
    for (std::size_t y = 0; y < h; ++y) {
        const uchar* line = rgb.constScanLine(static_cast<int>(y));
        for (std::size_t x = 0; x < w; ++x) {
            red[y * w + x] = line[3 * x];
            green[y * w + x] = line[3 * x + 1];
            blue[y * w + x] = line[3 * x + 2];
        }
    }
    int mapSize = 256;
    std::vector<GifColorType> colors(256);
    // A picture of at most 256 colours keeps them exactly; otherwise median cut
    // (giflib's quantizer, which works at 5 bits per primary).
    std::unordered_map<std::uint32_t, GifByteType> exact;
    // Indexes are assigned in first-seen order, and the loop stops once a 257th distinct colour
    // turns up.
    for (std::size_t i = 0; i < w * h && exact.size() <= 256; ++i) {
        const std::uint32_t rgbKey = std::uint32_t(red[i]) << 16 | std::uint32_t(green[i]) << 8 | blue[i];
        auto it = exact.find(rgbKey);
        if (it == exact.end()) {
            if (exact.size() == 256) {
                // The extra entry only raises the count above 256, which sends the picture to the
                // quantizer; it then rewrites every index and colour.
                exact.emplace(rgbKey, 0);  // one too many: quantize
                break;
            }
            const auto index = static_cast<GifByteType>(exact.size());
            colors[index] = GifColorType{red[i], green[i], blue[i]};
            it = exact.emplace(rgbKey, index).first;
        }
        indexes[i] = it->second;
    }
    if (exact.size() > 256 &&
        GifQuantizeBuffer(static_cast<unsigned>(w), static_cast<unsigned>(h), &mapSize, red.data(), green.data(),
                          blue.data(), indexes.data(), colors.data()) != GIF_OK)
        throw std::runtime_error("GIF colour reduction failed");
    // The quantizer may report fewer colours, but the map is kept at 256 entries to match the
    // 8-bit colour resolution given to EGifPutScreenDesc.
    mapSize = 256;  // unused entries stay black

    Bytes out;
    int err = 0;
    GifFileType* gif = EGifOpen(&out, &GifWrite, &err);
    if (!gif) throw std::runtime_error(std::string("GIF encoding failed: ") + GifErrorString(err));
    ColorMapObject* map = GifMakeMapObject(mapSize, colors.data());
    const int wi = rgb.width();
    const int hi = rgb.height();
    // Each step runs only if the one before succeeded; a failed map allocation stops the writing
    // before it starts.
    bool ok = map && EGifPutScreenDesc(gif, wi, hi, 8, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, wi, hi, false, nullptr) == GIF_OK;
    for (std::size_t y = 0; ok && y < h; ++y) ok = EGifPutLine(gif, indexes.data() + y * w, wi) == GIF_OK;
    // The write error is read while `gif` is still open and takes precedence over any error from
    // closing.
    const int failure = gif->Error;
    GifFreeMapObject(map);
    if (EGifCloseFile(gif, &err) != GIF_OK) ok = false;
    if (!ok) throw std::runtime_error(std::string("GIF encoding failed: ") + GifErrorString(failure ? failure : err));
    return out;
}

MjpegAviWriter::MjpegAviWriter(int width, int height, int framesPerSecond)
    : width_(width), height_(height), fps_(framesPerSecond) {}

void MjpegAviWriter::AddFrame(Bytes jpeg) { frames_.push_back(std::move(jpeg)); }

Bytes MjpegAviWriter::Finish() const {
    // largest becomes the suggested buffer size in both headers, and total feeds the data rate.
    std::uint32_t largest = 0;
    std::uint64_t total = 0;
    for (const auto& f : frames_) {
        largest = std::max<std::uint32_t>(largest, static_cast<std::uint32_t>(f.size()));
        total += f.size();
    }
    const auto frames = static_cast<std::uint32_t>(frames_.size());
    const auto w = static_cast<std::uint32_t>(width_);
    const auto h = static_cast<std::uint32_t>(height_);
    // Average bytes per second: 32 frames totalling 320000 bytes at 16 fps give 320000 * 16 / 32 =
    // 160000, and zero frames give 0.
    const std::uint32_t maxBytesPerSec =
        frames ? static_cast<std::uint32_t>(total * static_cast<std::uint64_t>(fps_) / frames) : 0;

    Bytes b;
    // The layout is RIFF AVI holding hdrl (avih, then strl with strh and strf), then movi with one
    // 00dc chunk per frame, then idx1; inner chunks close first, so each size is patched after its
    // contents.
    const std::size_t riff = BeginChunk(b, "RIFF", "AVI ");

    const std::size_t hdrl = BeginChunk(b, "LIST", "hdrl");
    const std::size_t avih = BeginChunk(b, "avih");
    // For example, 25 fps gives 40000.
    PutU32(b, static_cast<std::uint32_t>(1000000 / fps_));  // microseconds per frame
    PutU32(b, maxBytesPerSec);
    PutU32(b, 0);     // padding granularity
    PutU32(b, 0x10);  // AVIF_HASINDEX
    PutU32(b, frames);
    PutU32(b, 0);        // initial frames
    PutU32(b, 1);        // streams
    PutU32(b, largest);  // suggested buffer size
    PutU32(b, w);
    PutU32(b, h);
    // Four reserved fields.
    for (int i = 0; i < 4; ++i) PutU32(b, 0);
    EndChunk(b, avih);

    const std::size_t strl = BeginChunk(b, "LIST", "strl");
    const std::size_t strh = BeginChunk(b, "strh");
    PutFourCC(b, "vids");
    PutFourCC(b, "MJPG");
    PutU32(b, 0);                                 // flags
    PutU16(b, 0);                                 // priority
    PutU16(b, 0);                                 // language
    PutU32(b, 0);                                 // initial frames
    PutU32(b, 1);                                 // scale
    PutU32(b, static_cast<std::uint32_t>(fps_));  // rate: fps = rate / scale
    PutU32(b, 0);                                 // start
    PutU32(b, frames);                            // length
    PutU32(b, largest);
    PutU32(b, 0xFFFFFFFFu);  // quality: default
    PutU32(b, 0);            // sample size: varies
    // The frame rectangle: left 0, top 0, right w, bottom h.
    PutU16(b, 0);
    PutU16(b, 0);
    PutU16(b, static_cast<std::uint16_t>(w));
    PutU16(b, static_cast<std::uint16_t>(h));
    EndChunk(b, strh);
    const std::size_t strf = BeginChunk(b, "strf");
    PutU32(b, 40);  // BITMAPINFOHEADER
    PutU32(b, w);
    PutU32(b, h);
    PutU16(b, 1);   // planes
    PutU16(b, 24);  // bits per pixel
    PutFourCC(b, "MJPG");
    // The size of one decoded 24-bit frame; the four zeros after it are the resolution and palette
    // counts.
    PutU32(b, w * h * 3);
    PutU32(b, 0);
    PutU32(b, 0);
    PutU32(b, 0);
    PutU32(b, 0);
    EndChunk(b, strf);
    EndChunk(b, strl);
    EndChunk(b, hdrl);

    const std::size_t movi = BeginChunk(b, "LIST", "movi");
    const std::size_t moviData = movi + 4;  // idx1 offsets count from the "movi" form type
    std::vector<std::pair<std::uint32_t, std::uint32_t>> index;
    for (const auto& f : frames_) {
        // Offsets count from the movi form type, so the first frame's chunk is at 4; the size
        // excludes the chunk header and pad byte.
        index.emplace_back(static_cast<std::uint32_t>(b.size() - moviData), static_cast<std::uint32_t>(f.size()));
        const std::size_t chunk = BeginChunk(b, "00dc");
        b.insert(b.end(), f.begin(), f.end());
        EndChunk(b, chunk);
    }
    EndChunk(b, movi);

    const std::size_t idx1 = BeginChunk(b, "idx1");
    for (const auto& [offset, size] : index) {
        PutFourCC(b, "00dc");
        // Every frame is marked as a keyframe, since each is a complete JPEG.
        PutU32(b, 0x10);  // AVIIF_KEYFRAME
        PutU32(b, offset);
        PutU32(b, size);
    }
    EndChunk(b, idx1);
    EndChunk(b, riff);
    return b;
}

Bytes EncodeBmp24(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const int w = rgb.width(), h = rgb.height();
    // Rows are padded to a multiple of 4 bytes, so 5 pixels take 15 bytes and are stored in 16;
    // the padding stays zero from the initial fill.
    const std::size_t stride = (std::size_t(w) * 3 + 3) & ~std::size_t(3);
    const std::size_t dataSize = stride * std::size_t(h);
    // 54 = a 14-byte file header plus a 40-byte info header.
    Bytes bytes(54 + dataSize, 0);
    const auto put = [&](std::size_t at, std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) bytes[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put(2, std::uint32_t(54 + dataSize), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, std::uint32_t(w), 4);
    put(22, std::uint32_t(h), 4);  // positive: rows bottom-up
    put(26, 1, 2);
    put(28, 24, 2);
    put(30, 0, 4);  // uncompressed
    put(34, std::uint32_t(dataSize), 4);
    put(38, 2835, 4);  // 72 dpi
    put(42, 2835, 4);
    for (int y = 0; y < h; ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        // Image row 0 lands in the last file row, as the positive height requires.
        unsigned char* dst = bytes.data() + 54 + std::size_t(h - 1 - y) * stride;
        for (int x = 0; x < w; ++x) {
            // BMP stores each pixel as blue, green, red.
            dst[3 * x] = static_cast<unsigned char>(qBlue(src[x]));
            dst[3 * x + 1] = static_cast<unsigned char>(qGreen(src[x]));
            dst[3 * x + 2] = static_cast<unsigned char>(qRed(src[x]));
        }
    }
    return bytes;
}

void WriteFileBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // flush returns false on a stream that failed to open or to write, so both cases throw.
    if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

}  // namespace rvt::art
