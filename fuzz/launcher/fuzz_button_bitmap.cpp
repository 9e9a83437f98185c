// Feeds arbitrary bytes to the button-bitmap reader: its own reading of the
// generator's kind of bitmap must never read past the data, and anything
// else goes to Qt's reader. Never a crash or a hang.
#include <QByteArray>
#include <QImage>
#include <QtGlobal>
#include <cstddef>
#include <cstdint>

#include "launcher/core/ButtonArt.h"

using rvt::launcher::DecodeButtonBitmap;

namespace {
void Quiet(QtMsgType, const QMessageLogContext&, const QString&) {}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qInstallMessageHandler(Quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A copy of exactly `size` bytes, so any read past the end is caught.
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QImage img = DecodeButtonBitmap(bytes);
    if (!img.isNull() && (img.width() <= 0 || img.height() <= 0)) __builtin_trap();
    return 0;
}
