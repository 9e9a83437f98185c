#include "launcher/ButtonArt.h"

#include <QResource>
#include <QtGlobal>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <mutex>

// Q_INIT_RESOURCE must be used outside any namespace.
static void RegisterButtonResources() {
    Q_INIT_RESOURCE(buttons);
}

namespace rvt::launcher {

void InitButtonArt() {
    static std::once_flag once;
    std::call_once(once, RegisterButtonResources);
}

QString ButtonArtPath(TButtonArt art, bool hover) {
    InitButtonArt();
    return QStringLiteral(":/buttons/%1_%2.bmp")
        .arg(QLatin1String(ButtonArtName(art)), hover ? QStringLiteral("hover") : QStringLiteral("idle"));
}

namespace {

std::uint32_t Le(const uchar* p, int n) {
    std::uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

}  // namespace

// Our own pictures are all the one simple kind of bitmap that the artwork
// generator writes, so they are read here directly: the first use of Qt's
// image reader scans and loads its format plugins, which costs the launcher
// about 5 ms before its first paint. Any other kind goes to Qt's reader.
QImage DecodeButtonBitmap(const QByteArray& bytes) {
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype size = bytes.size();
    if (size >= 54 && p[0] == 'B' && p[1] == 'M' && Le(p + 14, 4) == 40 && Le(p + 26, 2) == 1 &&
        Le(p + 28, 2) == 24 && Le(p + 30, 4) == 0) {
        const auto width = static_cast<std::int32_t>(Le(p + 18, 4));
        const auto height = static_cast<std::int32_t>(Le(p + 22, 4));
        const std::uint32_t offset = Le(p + 10, 4);
        if (width > 0 && width <= 4096 && height != 0 && height <= 4096 && height >= -4096) {
            const int rows = height < 0 ? -height : height;
            const qsizetype stride = (qsizetype(width) * 3 + 3) & ~qsizetype(3);
            if (offset >= 54 && offset <= size && (size - offset) / stride >= rows) {
                QImage img(width, rows, QImage::Format_RGB32);
                for (int y = 0; y < rows; ++y) {
                    // Positive heights are stored bottom row first.
                    const uchar* src = p + offset + stride * (height > 0 ? rows - 1 - y : y);
                    auto* dst = reinterpret_cast<QRgb*>(img.scanLine(y));
                    for (int x = 0; x < width; ++x, src += 3) dst[x] = qRgb(src[2], src[1], src[0]);
                }
                return img;
            }
        }
    }
    return QImage::fromData(bytes, "BMP");
}

namespace {

QImage ReadButtonArt(TButtonArt art, bool hover) {
    const QResource resource(ButtonArtPath(art, hover));
    if (!resource.isValid()) return {};
    if (resource.compressionAlgorithm() != QResource::NoCompression)
        return DecodeButtonBitmap(resource.uncompressedData());
    // Read in place: the program's own data, valid for its whole life.
    return DecodeButtonBitmap(QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()),
                                                      static_cast<qsizetype>(resource.size())));
}

constexpr std::size_t kArtCount = std::size(kAllButtonArt);
QImage g_art[kArtCount][2];
std::once_flag g_artRead;

void ReadAllButtonArt() {
    for (std::size_t i = 0; i < kArtCount; ++i)
        for (int hover = 0; hover < 2; ++hover) g_art[i][hover] = ReadButtonArt(kAllButtonArt[i], hover != 0);
}

}  // namespace

void PreloadButtonArt() { std::call_once(g_artRead, ReadAllButtonArt); }

QImage LoadButtonArt(TButtonArt art, bool hover) {
    // Waits when another thread is reading them.
    PreloadButtonArt();
    return g_art[static_cast<std::size_t>(art)][hover ? 1 : 0];
}

}  // namespace rvt::launcher
