#include "regionbutton/Picture.h"

#include <algorithm>

namespace rvt::regionbutton {

namespace {

// The whole-number scale of `image` against `base`, or 0 when it is none.
int ScaleOf(const QImage& image, const QImage& base) {
    if (image.isNull() || base.isNull() || image.width() % base.width() != 0) return 0;
    const int scale = image.width() / base.width();
    return scale >= 2 && image.height() == base.height() * scale ? scale : 0;
}

}  // namespace

TPicture::TPicture(const QImage& image, const std::vector<QImage>& sharper) {
    Store(image);
    for (const QImage& s : sharper) AddSharper(s);
}

void TPicture::Store(const QImage& image) {
    // A new graphic: drawings of the old one no longer match.
    sharper_.clear();
    if (image.isNull()) {
        bitmap_ = QImage();
        return;
    }
    // Pixels are compared as 24-bit colours, so every picture is kept as a
    // plain RGB bitmap whatever it was loaded as.
    bitmap_ = image.convertToFormat(QImage::Format_RGB32);
    // The bitmap is the picture at its own size, whatever the source said.
    bitmap_.setDevicePixelRatio(1);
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
    sharper_ = source ? source->sharper_ : std::vector<QImage>();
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

bool TPicture::AddSharper(const QImage& image) {
    const int scale = ScaleOf(image, bitmap_);
    if (scale == 0) return false;
    QImage stored = image.convertToFormat(QImage::Format_RGB32);
    stored.setDevicePixelRatio(scale);
    const auto at =
        std::find_if(sharper_.begin(), sharper_.end(), [&](const QImage& s) { return s.devicePixelRatio() >= scale; });
    if (at != sharper_.end() && at->devicePixelRatio() == scale)
        *at = stored;
    else
        sharper_.insert(at, stored);
    Changed();
    return true;
}

std::vector<int> TPicture::SharperScales() const {
    std::vector<int> scales;
    for (const QImage& s : sharper_) scales.push_back(static_cast<int>(s.devicePixelRatio()));
    return scales;
}

const QImage& TPicture::BitmapFor(qreal devicePixelRatio) const {
    if (devicePixelRatio <= 1 || sharper_.empty()) return bitmap_;
    for (const QImage& s : sharper_)
        if (s.devicePixelRatio() >= devicePixelRatio) return s;
    return sharper_.back();
}

}  // namespace rvt::regionbutton
