/*
 * Builds picture files in memory: JPEGs through libjpeg in RGB, grey, inverted CMYK or progressive
 * form, GIFs through giflib with global or per-frame palettes, interlacing and transparency,
 * hand-assembled Windows bitmaps, and whatever Qt's own writers can save. Each maker returns the
 * encoded bytes in a std::string, so a test can hand them straight to a decoder without touching
 * the disk. TwoColourPicture gives a source image whose two halves differ, and PatchJpegSize lets
 * a test change a JPEG's stated dimensions without re-encoding it.
 */
#pragma once
// Small encoders for test pictures, so no picture file is kept in the tree.
#include <QBuffer>
#include <QImage>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <gif_lib.h>

namespace rvt::test {

enum class JpegKind { Rgb, Gray, AdobeCmyk, Progressive };

// Encodes `img` with libjpeg. AdobeCmyk stores the inverted CMYK of the
// picture's colours, as Adobe's programs write it.
inline std::string MakeJpeg(const QImage& src, JpegKind kind = JpegKind::Rgb, int quality = 90) {
    // RGB888 gives three bytes per pixel in R, G, B order, which is what the loop below reads as
    // in[3 * x].
    const QImage img = src.convertToFormat(QImage::Format_RGB888);
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* mem = nullptr;
    unsigned long memSize = 0;
    // mem and memSize are filled in as compression runs; after the bytes are copied out, the
    // buffer is released below with std::free.
    jpeg_mem_dest(&cinfo, &mem, &memSize);
    cinfo.image_width = JDIMENSION(img.width());
    cinfo.image_height = JDIMENSION(img.height());
    switch (kind) {
    case JpegKind::Gray:
        cinfo.input_components = 1;
        cinfo.in_color_space = JCS_GRAYSCALE;
        break;
    case JpegKind::AdobeCmyk:
        cinfo.input_components = 4;
        cinfo.in_color_space = JCS_CMYK;
        break;
    default:
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_RGB;
        break;
    }
    // jpeg_set_defaults bases its choices on in_color_space, so it must come after the switch that
    // sets the colour space.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    // Progressive only changes the scan script; its input is still the three-component RGB set by
    // the default branch.
    if (kind == JpegKind::Progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    // The row is sized for the widest case, four bytes per pixel, so one buffer serves every kind.
    std::vector<unsigned char> row(size_t(img.width()) * 4);
    while (cinfo.next_scanline < cinfo.image_height) {
        const uchar* in = img.constScanLine(int(cinfo.next_scanline));
        for (int x = 0; x < img.width(); ++x) {
            const int r = in[3 * x], g = in[3 * x + 1], b = in[3 * x + 2];
            if (kind == JpegKind::Gray) {
                // Integer luma weights; pure red (255, 0, 0) gives 255 * 299 / 1000 = 76.
                row[size_t(x)] = uchar((r * 299 + g * 587 + b * 114) / 1000);
            } else if (kind == JpegKind::AdobeCmyk) {
                // No black ink; inverted: 255 means no ink.
                row[4 * size_t(x)] = uchar(r);
                // Because the values are inverted, the RGB bytes are stored unchanged: red (255,
                // 0, 0) becomes C 255 (no cyan), M 0 and Y 0 (full magenta and yellow).
                row[4 * size_t(x) + 1] = uchar(g);
                row[4 * size_t(x) + 2] = uchar(b);
                row[4 * size_t(x) + 3] = 255;
            } else {
                row[3 * size_t(x)] = uchar(r);
                row[3 * size_t(x) + 1] = uchar(g);
                row[3 * size_t(x) + 2] = uchar(b);
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // The bytes are copied before mem is freed, so the returned string owns its data.
    std::string out(reinterpret_cast<char*>(mem), memSize);
    std::free(mem);
    return out;
}

// Rewrites the size in a JPEG's frame header, leaving the data as it was.
inline std::string PatchJpegSize(std::string jpeg, int width, int height) {
    // The scan starts past the two-byte start marker and stops at the first SOF0 (baseline) or
    // SOF2 (progressive) marker. The bound i + 9 < size makes sure bytes i+5 to i+8 exist. Height
    // is big-endian at i+5..6 and width at i+7..8; a width of 300 becomes 0x01, 0x2C.
    for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
        const auto m = static_cast<unsigned char>(jpeg[i + 1]);
        if (static_cast<unsigned char>(jpeg[i]) == 0xFF && (m == 0xC0 || m == 0xC2)) {
            jpeg[i + 5] = char(height >> 8);
            jpeg[i + 6] = char(height & 0xFF);
            jpeg[i + 7] = char(width >> 8);
            jpeg[i + 8] = char(width & 0xFF);
            return jpeg;
        }
    }
    // A stream with neither of the two frame markers is rejected rather than returned unchanged.
    throw std::runtime_error("no frame header");
}

// One GIF image descriptor: its placement on the logical screen, one palette index per pixel, and
// optional per-frame settings.
struct GifFrame {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<std::uint8_t> pixels;  // row by row, top first
    std::vector<QRgb> localColors;     // empty: the global table
    bool interlace = false;
    // -1 writes no graphics control block; any other value is the palette index treated as
    // transparent.
    int transparent = -1;
};

// giflib output callback: UserData is the std::string given to EGifOpen, and returning len reports
// that every byte was taken.
inline int GifWriteToString(GifFileType* gif, const GifByteType* data, int len) {
    static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), size_t(len));
    return len;
}

inline ColorMapObject* GifMap(const std::vector<QRgb>& colors) {
    // An empty list gives null, which the put calls below receive as "no table".
    if (colors.empty()) return nullptr;
    // giflib colour maps take a power-of-two size of at least 2, so 3 colours round up to 4 and 5
    // up to 8; the extra entries stay black.
    int n = 2;
    while (n < int(colors.size())) n *= 2;
    std::vector<GifColorType> c(size_t(n), GifColorType{0, 0, 0});
    for (size_t i = 0; i < colors.size(); ++i)
        c[i] =
            GifColorType{GifByteType(qRed(colors[i])), GifByteType(qGreen(colors[i])), GifByteType(qBlue(colors[i]))};
    return GifMakeMapObject(n, c.data());
}

inline std::string MakeGif(int screenW, int screenH, const std::vector<QRgb>& globalColors,
                           const std::vector<GifFrame>& frames) {
    std::string out;
    int err = 0;
    GifFileType* gif = EGifOpen(&out, GifWriteToString, &err);
    // true selects GIF89a, the version that carries the graphics control extension written below.
    EGifSetGifVersion(gif, true);
    ColorMapObject* global = GifMap(globalColors);
    // Colour resolution 8 and background index 0.
    EGifPutScreenDesc(gif, screenW, screenH, 8, 0, global);
    for (const GifFrame& f : frames) {
        if (f.transparent >= 0) {
            // Graphics control block: flags 1 sets the transparent-colour bit, the delay is 0, and
            // the last byte is the index.
            const GifByteType gce[4] = {1, 0, 0, GifByteType(f.transparent)};
            EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, gce);
        }
        ColorMapObject* local = GifMap(f.localColors);
        EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlace, local);
        std::vector<int> order;
        if (f.interlace) {
            // Interlaced rows go out in four passes: every 8th row from 0, every 8th from 4, every
            // 4th from 2, then every 2nd from 1. For a height of 5 the order is 0, 4, 2, 1, 3.
            const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
            for (int p = 0; p < 4; ++p)
                for (int y = start[p]; y < f.height; y += step[p]) order.push_back(y);
        } else {
            for (int y = 0; y < f.height; ++y) order.push_back(y);
        }
        for (int y : order) {
            // pixels must hold width * height entries; row y is copied out as one line.
            std::vector<GifPixelType> row(f.pixels.begin() + y * f.width, f.pixels.begin() + (y + 1) * f.width);
            EGifPutLine(gif, row.data(), f.width);
        }
        // Each local map is freed once its frame's lines are written; the global map is freed only
        // after the file is closed.
        if (local) GifFreeMapObject(local);
    }
    // Closing writes the GIF trailer through the callback, so out is complete only after this
    // call.
    EGifCloseFile(gif, &err);
    if (global) GifFreeMapObject(global);
    return out;
}

// Bytes of a little-endian integer.
inline std::string Le(uint32_t v, int n) {
    std::string s;
    // Least significant byte first: Le(300, 2) gives 0x2C, 0x01.
    for (int i = 0; i < n; ++i) s += char((v >> (8 * i)) & 0xFF);
    return s;
}

// A Windows bitmap header; `pixelData` follows the palette.
inline std::string Bmp(int w, int h, int bits, int compression, const std::vector<QRgb>& palette,
                       const std::string& pixelData) {
    std::string pal;
    // Palette entries are stored as blue, green, red and then a zero byte.
    for (QRgb c : palette) pal += std::string{char(qBlue(c)), char(qGreen(c)), char(qRed(c)), '\0'};
    // Pixel offset = 14-byte file header + 40-byte info header + palette; a two-colour palette
    // gives 62.
    const uint32_t off = 14 + 40 + uint32_t(pal.size());
    return "BM" + Le(off + uint32_t(pixelData.size()), 4) + Le(0, 4) + Le(off, 4) + Le(40, 4) + Le(uint32_t(w), 4) +
           Le(uint32_t(h), 4) + Le(1, 2) + Le(uint32_t(bits), 2) + Le(uint32_t(compression), 4) +
           Le(uint32_t(pixelData.size()), 4) + Le(0, 4) + Le(0, 4) + Le(uint32_t(palette.size()), 4) + Le(0, 4) + pal +
           pixelData;
}

// Qt's own writers, for bmp, ico and png.
inline std::string QtEncoded(const QImage& img, const char* format) {
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    // Fails loudly when Qt has no writer for the format, instead of returning empty bytes.
    if (!img.save(&buf, format)) throw std::runtime_error(std::string("cannot write ") + format);
    return bytes.toStdString();
}

inline QImage TwoColourPicture(int w, int h, QColor left = Qt::red, QColor right = Qt::blue) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, y, (x < w / 2 ? left : right).rgb());
    return img;
}

}  // namespace rvt::test
