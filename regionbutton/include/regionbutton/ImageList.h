#pragma once
// A list of equally sized images, as a button imports its pictures from.
#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>

namespace rvt::regionbutton {

class TImageList : public QObject {
    Q_OBJECT
public:
    TImageList(int width, int height, QObject* parent = nullptr);

    int Width() const { return size_.width(); }
    int Height() const { return size_.height(); }
    int Count() const { return static_cast<int>(images_.size()); }

    // Appends an image; it is drawn at (0, 0) and cut at the list's size.
    void Add(const QImage& image);
    void Clear() { images_.clear(); }

    // Gives `bitmap` the list's image size (a bitmap of another size is made
    // anew, white) and draws image `index` at (0, 0) onto it; the image's
    // transparent parts leave what the bitmap held. An index out of range
    // draws nothing.
    void GetBitmap(int index, QImage& bitmap) const;

private:
    QSize size_;
    QList<QImage> images_;
};

}  // namespace rvt::regionbutton
