#include "launcher/core/ButtonArt.h"

#include <QResource>
#include <QtGlobal>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <mutex>

// Q_INIT_RESOURCE must be used outside any namespace.
static void RegisterButtonResources() { Q_INIT_RESOURCE(buttons); }

namespace rvt::launcher {

void InitButtonArt() {
    static std::once_flag once;
    std::call_once(once, RegisterButtonResources);
}

QString ButtonArtPath(TButtonArt art, bool hover, int scale) {
    InitButtonArt();
    return QStringLiteral(":/buttons/%1_%2%3.bmp")
        .arg(QLatin1String(ButtonArtName(art)), hover ? QStringLiteral("hover") : QStringLiteral("idle"),
             scale == 1 ? QString() : QStringLiteral("@%1x").arg(scale));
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
    if (size >= 54 && p[0] == 'B' && p[1] == 'M' && Le(p + 14, 4) == 40 && Le(p + 26, 2) == 1 && Le(p + 28, 2) == 24 &&
        Le(p + 30, 4) == 0) {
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

QImage ReadButtonArt(TButtonArt art, bool hover, int scale) {
    const QResource resource(ButtonArtPath(art, hover, scale));
    if (!resource.isValid()) return {};
    if (resource.compressionAlgorithm() != QResource::NoCompression)
        return DecodeButtonBitmap(resource.uncompressedData());
    // Read in place: the program's own data, valid for its whole life.
    return DecodeButtonBitmap(QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()),
                                                      static_cast<qsizetype>(resource.size())));
}

constexpr std::size_t kArtCount = std::size(kAllButtonArt);
constexpr std::size_t kScaleCount = std::size(kButtonArtScales);

// The pictures of one scale, read once.
struct ScaleSet {
    QImage art[kArtCount][2];
    std::once_flag read;
};
ScaleSet g_sets[kScaleCount];

ScaleSet* SetOf(int scale) {
    for (std::size_t s = 0; s < kScaleCount; ++s)
        if (kButtonArtScales[s] == scale) return &g_sets[s];
    return nullptr;
}

// Waits when another thread is reading them.
ScaleSet* ReadSet(int scale) {
    ScaleSet* set = SetOf(scale);
    if (!set) return nullptr;
    std::call_once(set->read, [set, scale] {
        for (std::size_t i = 0; i < kArtCount; ++i)
            for (int hover = 0; hover < 2; ++hover) {
                set->art[i][hover] = ReadButtonArt(kAllButtonArt[i], hover != 0, scale);
                // Marked here, on the reading thread, so users need not copy it to mark it.
                set->art[i][hover].setDevicePixelRatio(scale);
            }
    });
    return set;
}

}  // namespace

void PreloadButtonArt(int scale) { ReadSet(scale); }

QImage LoadButtonArt(TButtonArt art, bool hover, int scale) {
    const ScaleSet* set = ReadSet(scale);
    return set ? set->art[static_cast<std::size_t>(art)][hover ? 1 : 0] : QImage();
}

}  // namespace rvt::launcher
