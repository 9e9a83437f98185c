// Feeds arbitrary bytes to one picture decoder. Any input must end in a
// picture or EInvalidGraphic: never a crash, a hang or a huge allocation.
#include <QtGlobal>
#include <cstddef>
#include <cstdint>

#include "platform/Pictures.h"

namespace {
void Quiet(QtMsgType, const QMessageLogContext&, const QString&) {}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qInstallMessageHandler(Quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The last byte picks the box, so DCT scaling is explored too; decoders
    // ignore bytes after the picture's end.
    QSize box;
    if (size > 0) {
        switch (data[size - 1] & 3) {
        case 1: box = QSize(8, 8); break;
        case 2: box = QSize(1, 40); break;
        case 3: box = QSize(225, 305); break;
        default: break;
        }
    }
    try {
        // Warnings are collected too, as rvt-disc check asks for them.
        rvt::platform::DecodeWarnings warnings;
        const QImage img =
            rvt::platform::DecodePicture(RVT_FUZZ_EXTENSION, reinterpret_cast<const char*>(data), size, box, &warnings);
        if (img.isNull() || qint64(img.width()) * img.height() > rvt::platform::kMaxPicturePixels) __builtin_trap();
    } catch (const rvt::platform::EInvalidGraphic&) {
    }
    return 0;
}
