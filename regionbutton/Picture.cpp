#include "regionbutton/Picture.h"

namespace rvt::regionbutton {

void TPicture::Store(const QImage& image) {
    if (image.isNull()) {
        bitmap_ = QImage();
        return;
    }
    // Pixels are compared as 24-bit colours, so every picture is kept as a
    // plain RGB bitmap whatever it was loaded as.
    bitmap_ = image.convertToFormat(QImage::Format_RGB32);
}

void TPicture::Changed() {
    if (onChange_) onChange_(this);
}

void TPicture::Assign(const TPicture* source) {
    if (source == this) {
        Changed();
        return;
    }
    bitmap_ = source ? source->bitmap_ : QImage();
    Changed();
}

void TPicture::SetGraphic(const QImage& image) {
    Store(image);
    Changed();
}

bool TPicture::LoadFromFile(const QString& path) {
    QImage image;
    if (!image.load(path) || image.isNull()) return false;
    SetGraphic(image);
    return true;
}

}  // namespace rvt::regionbutton
