#pragma once
// A picture object: holds one bitmap or nothing, and reports every change.
#include <QImage>
#include <QString>
#include <functional>
#include <vector>

namespace rvt::regionbutton {

class TPicture {
public:
    using TChangeEvent = std::function<void(TPicture* Sender)>;

    TPicture() = default;
    explicit TPicture(const QImage& image) { Store(image); }
    // A bitmap and sharper drawings of it (see AddSharper).
    TPicture(const QImage& image, const std::vector<QImage>& sharper);
    // The change notification is bound to the owner's object, so it is not copied.
    TPicture(const TPicture& other) : bitmap_(other.bitmap_), sharper_(other.sharper_) {}
    TPicture& operator=(const TPicture&) = delete;

    // Empty when it holds no graphic.
    bool Empty() const { return bitmap_.isNull(); }
    int Width() const { return bitmap_.width(); }
    int Height() const { return bitmap_.height(); }

    // The bitmap view: 32-bit RGB, the top byte always 0xff. Null when empty.
    const QImage& Bitmap() const { return bitmap_; }

    // A sharper drawing of the same picture for screens with more device
    // pixels per pixel: exactly 2, 3 ... times the bitmap's size. Sizes, the
    // window shape and every pixel read still come from Bitmap() alone; only
    // drawing uses it. Anything else is refused (false). Fires OnChange.
    bool AddSharper(const QImage& image);
    // The scales of the sharper drawings held, smallest first.
    std::vector<int> SharperScales() const;
    // What to draw on a device with `devicePixelRatio`: the smallest drawing
    // at least that sharp, else the sharpest one. Its devicePixelRatio() is
    // set, so it covers the bitmap's size in logical pixels.
    const QImage& BitmapFor(qreal devicePixelRatio) const;

    // Copies the source's graphic, or empties this picture when the source is
    // null or empty. Fires OnChange.
    void Assign(const TPicture* source);
    // Holds a copy of `image` as a bitmap (a null image empties). Fires OnChange.
    void SetGraphic(const QImage& image);
    // Loads a picture file or a Qt resource (":/buttons/play_idle.bmp"). On
    // failure the picture stays as it was and false is returned.
    bool LoadFromFile(const QString& path);
    void Clear() { SetGraphic(QImage()); }

    void SetOnChange(TChangeEvent handler) { onChange_ = std::move(handler); }

private:
    void Store(const QImage& image);
    void Changed();

    QImage bitmap_;
    std::vector<QImage> sharper_;  // ascending scale, devicePixelRatio set
    TChangeEvent onChange_;
};

}  // namespace rvt::regionbutton
