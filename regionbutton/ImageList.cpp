/*
 * Keeps images of one fixed size and paints any of them onto a caller's RGB32 bitmap, remaking
 * that bitmap white first when its size or format differs.
 */
#include "regionbutton/ImageList.h"

#include <QPainter>

namespace rvt::regionbutton {

TImageList::TImageList(int width, int height, QObject* parent)
    : QObject(parent), size_(qMax(0, width), qMax(0, height)) {}

void TImageList::Add(const QImage& image) { images_.append(image); }

void TImageList::GetBitmap(int index, QImage& bitmap) const {
    if (bitmap.size() != size_ || bitmap.format() != QImage::Format_RGB32) {
        bitmap = QImage(size_, QImage::Format_RGB32);
        bitmap.fill(Qt::white);
    }
    // The resize above still happens here, so a bad index or a zero list size leaves a correctly
    // sized bitmap with nothing drawn.
    if (index < 0 || index >= Count() || bitmap.isNull()) return;
    QPainter painter(&bitmap);
    painter.drawImage(0, 0, images_[index]);
}

}  // namespace rvt::regionbutton
