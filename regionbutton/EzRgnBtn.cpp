#include "regionbutton/EzRgnBtn.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QtGlobal>
#include <algorithm>

#include "regionbutton/PictureShape.h"

namespace rvt::regionbutton {

namespace {

constexpr int kRepeatInterval = 300;  // ms

std::int16_t ClampToInt16(int v) {
    return static_cast<std::int16_t>(std::clamp(v, -32768, 32767));
}

TWMMouse MouseMessage(std::uint32_t msg, const QMouseEvent* event) {
    TWMMouse m;
    m.Msg = msg;
    const Qt::MouseButtons b = event->buttons();
    const Qt::KeyboardModifiers k = event->modifiers();
    if (b & Qt::LeftButton) m.Keys |= MK_LBUTTON;
    if (b & Qt::RightButton) m.Keys |= MK_RBUTTON;
    if (b & Qt::MiddleButton) m.Keys |= MK_MBUTTON;
    if (b & Qt::XButton1) m.Keys |= MK_XBUTTON1;
    if (b & Qt::XButton2) m.Keys |= MK_XBUTTON2;
    if (k & Qt::ShiftModifier) m.Keys |= MK_SHIFT;
    if (k & Qt::ControlModifier) m.Keys |= MK_CONTROL;
    const QPoint p = event->position().toPoint();
    m.XPos = ClampToInt16(p.x());
    m.YPos = ClampToInt16(p.y());
    return m;
}

TWMMouse NotifyMessage(std::uint32_t msg) {
    TWMMouse m;
    m.Msg = msg;
    return m;
}

}  // namespace

TEzRgnBtn::TEzRgnBtn(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    resize(15, 15);
    for (TPicture* p : {&picIdle_, &picUp_, &picDown_, &picDsbld_})
        p->SetOnChange([this](TPicture* sender) { PictureChanged(sender); });
    repeatTimer_ = new QTimer(this);
    repeatTimer_->setTimerType(Qt::PreciseTimer);
    repeatTimer_->setInterval(kRepeatInterval);
    connect(repeatTimer_, &QTimer::timeout, this, [this] { AutoRepeatTick(repeatTimer_); });
    repeatTimer_->stop();
}

TEzRgnBtn::~TEzRgnBtn() {
    for (TPicture* p : {&picIdle_, &picUp_, &picDown_, &picDsbld_}) p->SetOnChange({});
}

void TEzRgnBtn::SetEnabled(bool value) {
    if (value == enabled_) return;
    enabled_ = value;
    Paint();
}

void TEzRgnBtn::SetPicIdle(const TPicture& value) {
    picIdle_.Assign(&value);
    Paint();
    if (regionApplied_) {
        RemoveRegion();
        ApplyRegion();
    }
}

void TEzRgnBtn::SetPaintMode(TPaintMode value) {
    if (value == paintMode_) return;
    if (paintMode_ == pmCrop) RemoveRegion();
    paintMode_ = value;
    if (value == pmCrop) ApplyRegion();
    Paint();
}

void TEzRgnBtn::SetImageList(TImageList* value) {
    if (value == imageList_) return;
    imageList_ = value;
    if (!value) return;
    TPicture* targets[] = {&picIdle_, &picUp_, &picDown_, &picDsbld_};
    for (int i = 0; i < 4 && value->Count() > i; ++i) {
        // A fresh bitmap for every image, so that transparent parts of one
        // image do not show the image imported before it.
        QImage scratch;
        value->GetBitmap(i, scratch);
        targets[i]->SetGraphic(scratch);
    }
}

const TPicture* TEzRgnBtn::ChosenPicture() const {
    const TPicture* resting = &picIdle_;
    if (!enabled_ && !picDsbld_.Empty()) resting = &picDsbld_;
    if (enabled_ && hovered_ && pressed_) return picDown_.Empty() ? resting : &picDown_;
    if (enabled_ && hovered_ && !pressed_) return picUp_.Empty() ? resting : &picUp_;
    return resting;
}

void TEzRgnBtn::Paint() {
    const TPicture* picture = ChosenPicture();
    if (picture->Empty()) return;
    {
        TPaintLock::Guard lock(paintLock_);
        if (!lock) return;
        resize(picture->Width(), picture->Height());
    }
    // Draws now; paintEvent does the drawing under the lock.
    repaint();
}

void TEzRgnBtn::paintEvent(QPaintEvent*) {
    const TPicture* picture = ChosenPicture();
    if (picture->Empty()) return;
    TPaintLock::Guard lock(paintLock_);
    if (!lock) return;
    if (size() != picture->Bitmap().size() && !resizePending_) {
        // Resizing from inside a paint event upsets the backing store, so
        // the size is taken right after it.
        resizePending_ = true;
        QTimer::singleShot(0, this, [this] {
            resizePending_ = false;
            Paint();
        });
    }
    QPainter painter(this);
    DrawPicture(*picture, painter);
}

void TEzRgnBtn::DrawPicture(const TPicture& picture, QPainter& painter) const {
    const QImage& bitmap = picture.Bitmap();
    if (paintMode_ != pmTransparent) {
        painter.drawImage(0, 0, bitmap);
        return;
    }
    // Pixels of the top-left colour are left undrawn: what lies beneath shows.
    QImage keyed = bitmap.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = bitmap.pixel(0, 0) & 0xffffffu;
    for (int y = 0; y < keyed.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(keyed.scanLine(y));
        for (int x = 0; x < keyed.width(); ++x)
            if ((row[x] & 0xffffffu) == key) row[x] = 0;
    }
    painter.drawImage(0, 0, keyed);
}

void TEzRgnBtn::PictureChanged(TPicture*) {
    Paint();
}

void TEzRgnBtn::Click() {
    if (!enabled_) return;
    if (onClick_) onClick_(this);
}

void TEzRgnBtn::AutoRepeatTick(QObject*) {
    Click();
}

void TEzRgnBtn::UpdateRepeatTimer() {
    const bool run = autoRepeat_ && hovered_ && pressed_;
    // Starting a running timer would restart its period; leave it alone.
    if (run && !repeatTimer_->isActive()) repeatTimer_->start();
    if (!run && repeatTimer_->isActive()) repeatTimer_->stop();
}

void TEzRgnBtn::ApplyRegion() {
    if (paintMode_ != pmCrop || regionApplied_) return;
    {
        TPaintLock::Guard lock(paintLock_);
        if (!lock) return;
        SetPictureRegion(this, picIdle_);
    }
    regionApplied_ = true;
}

void TEzRgnBtn::RemoveRegion() {
    {
        TPaintLock::Guard lock(paintLock_);
        if (!lock) return;
        SetRectRegion(this, picIdle_);
    }
    regionApplied_ = false;
}

// --- mouse messages ------------------------------------------------------

void TEzRgnBtn::CMMouseEnter(const TWMMouse& Msg) {
    if (hovered_) return;
    hovered_ = true;
    Paint();
    if (onMouseEnter_) onMouseEnter_(Msg);
    UpdateRepeatTimer();
}

void TEzRgnBtn::CMMouseLeave(const TWMMouse& Msg) {
    hovered_ = false;
    Paint();
    if (onMouseLeave_) onMouseLeave_(Msg);
    UpdateRepeatTimer();
}

void TEzRgnBtn::WMLButtonDown(const TWMMouse& Msg) {
    pressed_ = true;
    Paint();
    if (onMouseDown_) onMouseDown_(Msg);
    UpdateRepeatTimer();
}

void TEzRgnBtn::WMLButtonUp(const TWMMouse& Msg) {
    pressed_ = false;
    Paint();
    if (onMouseUp_) onMouseUp_(Msg);
    UpdateRepeatTimer();
}

void TEzRgnBtn::PointerOver(bool over) {
    if (over == pointerOver_) return;
    pointerOver_ = over;
    if (over)
        CMMouseEnter(NotifyMessage(CM_MOUSEENTER));
    else
        CMMouseLeave(NotifyMessage(CM_MOUSELEAVE));
}

bool TEzRgnBtn::PointOverButton(QPoint p) const {
    if (!rect().contains(p)) return false;
    return mask().isEmpty() || mask().contains(p);
}

void TEzRgnBtn::enterEvent(QEnterEvent*) {
    PointerOver(true);
}

void TEzRgnBtn::leaveEvent(QEvent*) {
    PointerOver(false);
}

void TEzRgnBtn::mouseMoveEvent(QMouseEvent* event) {
    // While captured Qt sends no enter or leave; the moves tell instead.
    if (captured_) PointerOver(PointOverButton(event->position().toPoint()));
    QWidget::mouseMoveEvent(event);
}

void TEzRgnBtn::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    captured_ = true;  // Qt's implicit grab holds the mouse until the release
    clickPending_ = true;
    WMLButtonDown(MouseMessage(WM_LBUTTONDOWN, event));
}

void TEzRgnBtn::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    captured_ = false;
    if (clickPending_) {
        clickPending_ = false;
        // The whole client rectangle counts; the shape plays no part.
        if (rect().contains(event->position().toPoint())) Click();
    }
    WMLButtonUp(MouseMessage(WM_LBUTTONUP, event));
}

void TEzRgnBtn::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a double click: no capture, no click, no handler.
    if (event->button() == Qt::LeftButton) {
        event->accept();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

// --- window shape ----------------------------------------------------------

void SetWindowShape(QWidget* window, const QRegion& shape) {
    if (shape.isEmpty())
        window->setMask(QRegion(-1, -1, 1, 1));
    else
        window->setMask(shape);
}

void SetPictureRegion(QWidget* window, const TPicture& picture) {
    const std::optional<QRegion> shape = PictureShape(picture.Bitmap());
    if (shape) {
        SetWindowShape(window, *shape);
        return;
    }
    qWarning("TEzRgnBtn: the shape of a %dx%d picture needs more than %zu rectangles; "
             "using its rectangle instead",
             picture.Width(), picture.Height(), kMaxShapeRects);
    SetWindowShape(window, QRegion(0, 0, picture.Width(), picture.Height()));
}

void SetRectRegion(QWidget* window, const TPicture& picture) {
    SetWindowShape(window, QRegion(0, 0, picture.Width(), picture.Height()));
}

}  // namespace rvt::regionbutton
