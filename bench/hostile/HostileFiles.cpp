/*
 * Writes very large test inputs without holding them in memory. The BMP, GIF and JPEG writers each
 * fill one reused row buffer and emit the picture a row at a time. WriteRepeated streams a block
 * of at least 1 MiB built from a repeated string. WriteSparse sets the file's length with
 * ftruncate, so everything after the head is a hole. The raw writers go through the File wrapper,
 * which loops until every byte is taken, while the GIF and JPEG writers use giflib and libjpeg.
 */
#include "HostileFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

#include <gif_lib.h>
#include <jpeglib.h>

namespace rvt::bench {

namespace {

// Owns one write-only descriptor opened with O_TRUNC, so an existing file is emptied. Construction
// throws when open fails, and the destructor closes the descriptor.
struct File {
    int fd;
    explicit File(const std::string& path) : fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)) {
        if (fd < 0) throw std::runtime_error("cannot create " + path);
    }
    ~File() { ::close(fd); }
    // write may accept fewer bytes than asked, so the loop advances past what was taken and tries
    // again with the rest. A zero or negative return throws rather than looping forever.
    void Write(const void* data, std::size_t n) {
        const char* p = static_cast<const char*>(data);
        while (n > 0) {
            const ssize_t w = ::write(fd, p, n);
            if (w <= 0) throw std::runtime_error("write failed");
            p += w;
            n -= std::size_t(w);
        }
    }
};

// Stores the low n bytes of v at offset at, least significant first. For example, v = 0x0102 with
// n = 2 stores 0x02 and then 0x01. b must already hold at + n bytes.
void PutLe(std::vector<unsigned char>& b, std::size_t at, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b[at + std::size_t(i)] = static_cast<unsigned char>(v >> (8 * i));
}

}  // namespace

void WriteHugeBmp(const std::string& path, int width, int height) {
    // Each BMP row is padded to a multiple of four bytes. Width 10 gives 30 bytes, which rounds up
    // to 32.
    const std::uint32_t stride = (std::uint32_t(width) * 3 + 3) & ~3u;
    // The product is 64-bit so that stride times height is exact. For 10000 x 10000 it is
    // 300000000 bytes.
    const std::uint64_t pixels = std::uint64_t(stride) * std::uint32_t(height);
    // Holds a 14-byte file header followed by a 40-byte info header; every field not set below
    // stays zero.
    std::vector<unsigned char> head(54, 0);
    head[0] = 'B';
    head[1] = 'M';
    // The fields are the total size, pixel offset 54, info header size 40, width, and a positive
    // height, which means rows are stored bottom-up. After them come one plane, 24 bits per pixel,
    // and at offset 34 the pixel data size.
    PutLe(head, 2, std::uint32_t(54 + pixels), 4);
    PutLe(head, 10, 54, 4);
    PutLe(head, 14, 40, 4);
    PutLe(head, 18, std::uint32_t(width), 4);
    PutLe(head, 22, std::uint32_t(height), 4);
    PutLe(head, 26, 1, 2);
    PutLe(head, 28, 24, 2);
    PutLe(head, 34, std::uint32_t(pixels), 4);
    File f(path);
    f.Write(head.data(), head.size());
    // Only the first 3 * width bytes are rewritten for each row, so the padding bytes stay zero.
    std::vector<unsigned char> row(stride, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Bytes go in BMP order: blue, green, red. Blue ramps across the row, green ramps with
            // the row index, and red is fixed at 0x80. With a positive height, the first row
            // written is shown at the bottom.
            row[3 * std::size_t(x)] = static_cast<unsigned char>(x * 255 / width);
            row[3 * std::size_t(x) + 1] = static_cast<unsigned char>(y * 255 / height);
            row[3 * std::size_t(x) + 2] = 0x80;
        }
        f.Write(row.data(), row.size());
    }
}

void WriteHugeGif(const std::string& path, int width, int height) {
    int err = 0;
    // Passing false means an existing file at the path does not stop the open.
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &err);
    if (!gif) throw std::runtime_error("cannot create " + path);
    GifColorType colours[256];
    // Palette entry i is red i, green 255 - i and blue 0x80.
    for (int i = 0; i < 256; ++i) colours[i] = {static_cast<GifByteType>(i), static_cast<GifByteType>(255 - i), 0x80};
    ColorMapObject* map = GifMakeMapObject(256, colours);
    // Colour resolution is 8 bits with background index 0 and the global palette. The image
    // descriptor then covers the whole screen, is not interlaced, and has no local palette.
    EGifPutScreenDesc(gif, width, height, 8, 0, map);
    EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr);
    std::vector<GifPixelType> row(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        // The index steps every 40 pixels along each axis, and the mask wraps it at 256, giving
        // diagonal bands.
        for (int x = 0; x < width; ++x) row[std::size_t(x)] = static_cast<GifPixelType>((x / 40 + y / 40) & 0xFF);
        EGifPutLine(gif, row.data(), width);
    }
    GifFreeMapObject(map);
    // Closing writes the end of the stream and releases gif; the error code is not examined.
    EGifCloseFile(gif, &err);
}

void WriteHugeJpeg(const std::string& path, int width, int height, bool progressive) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) throw std::runtime_error("cannot create " + path);
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    // libjpeg's standard error manager ends the process on a fatal error instead of returning.
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, out);
    // Size, component count and colour space have to be set before jpeg_set_defaults, because it
    // chooses its defaults from in_color_space.
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    // Quality 80 with baseline-compatible tables. jpeg_simple_progression then replaces the scan
    // script with a progressive one.
    jpeg_set_quality(&cinfo, 80, TRUE);
    if (progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(std::size_t(width) * 3);
    // next_scanline counts the rows accepted so far, so it serves as both the loop bound and the
    // current y.
    while (cinfo.next_scanline < cinfo.image_height) {
        const unsigned y = cinfo.next_scanline;
        for (int x = 0; x < width; ++x) {
            row[3 * std::size_t(x)] = static_cast<unsigned char>(x * 255 / width);
            // This is the same ramp as the BMP, but in RGB order.
            row[3 * std::size_t(x) + 1] = static_cast<unsigned char>(y * 255 / unsigned(height));
            row[3 * std::size_t(x) + 2] = 0x80;
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    // Finishing flushes the remaining data and the end marker into out. Only after destroy frees
    // the compressor is the FILE closed.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(out);
}

void WriteRepeated(const std::string& path, const std::string& head, const std::string& repeat, std::uint64_t size,
                   const std::string& tail) {
    File f(path);
    f.Write(head.data(), head.size());
    // The repeat string is appended until the block reaches at least 1 MiB. A single "w" gives
    // exactly 1048576 bytes. The 22-byte title phrase needs 47663 copies, which is 1048586 bytes.
    std::string block;
    while (block.size() < (1u << 20)) block += repeat;
    // size counts the head and body together, and the tail goes beyond it. A head of 10 bytes with
    // size 100 gets 90 body bytes. A head already longer than size gets no body at all.
    std::uint64_t left = size > head.size() ? size - head.size() : 0;
    while (left > 0) {
        // The last chunk is cut to what remains, so the body ends exactly at size.
        const std::size_t n = left < block.size() ? std::size_t(left) : block.size();
        f.Write(block.data(), n);
        left -= n;
    }
    f.Write(tail.data(), tail.size());
}

void WriteSparse(const std::string& path, const std::string& head, std::uint64_t size) {
    File f(path);
    f.Write(head.data(), head.size());
    // Extending past the head adds a hole that reads as zeros. A size smaller than the head
    // shortens the file instead.
    if (::ftruncate(f.fd, off_t(size)) != 0) throw std::runtime_error("cannot extend " + path);
}

}  // namespace rvt::bench
