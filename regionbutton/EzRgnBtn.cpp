#include "regionbutton/EzRgnBtn.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QtGlobal>
#include <algorithm>
#include <mutex>

#include "regionbutton/PictureShape.h"

namespace rvt::regionbutton {

namespace {

constexpr int kRepeatInterval = 300;  // ms

std::int16_t ClampToInt16(int v) { return static_cast<std::int16_t>(std::clamp(v, -32768, 32767)); }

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

// What screen readers see: a push button, named by the owner through
// accessibleName(), disabled with the button's own flag (the widget itself
// stays enabled), and a press action that clicks it.
class TEzRgnBtnAccessible : public QAccessibleWidget {
public:
    explicit TEzRgnBtnAccessible(TEzRgnBtn* button) : QAccessibleWidget(button, QAccessible::Button) {}

    TEzRgnBtn* Button() const { return static_cast<TEzRgnBtn*>(widget()); }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        // Still focusable: Tab stops at a disabled button too, so that a
        // reader can tell the user it is there.
        if (Button()->Disabled()) s.disabled = true;
        if (Button()->Pressed() && Button()->Hovered()) s.pressed = true;
        return s;
    }

    QStringList actionNames() const override {
        QStringList names;
        if (Button()->Enabled()) names << pressAction();
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& name) override {
        if (name != pressAction()) {
            QAccessibleWidget::doAction(name);
            return;
        }
        // Queued: a click may open a modal box, and the reader's call must
        // not wait for the box to close.
        QPointer<TEzRgnBtn> button = Button();
        QTimer::singleShot(0, button, [button] {
            if (button) button->Click();
        });
    }

    QStringList keyBindingsForAction(const QString& name) const override {
        if (name == pressAction()) return {QStringLiteral("Space")};
        return QAccessibleWidget::keyBindingsForAction(name);
    }
};

QAccessibleInterface* RegionButtonAccessibleFactory(const QString& className, QObject* object) {
    if (className != QLatin1String(TEzRgnBtn::staticMetaObject.className())) return nullptr;
    auto* button = qobject_cast<TEzRgnBtn*>(object);
    return button ? new TEzRgnBtnAccessible(button) : nullptr;
}

// The focus outline along the inside of the shape: light then dark, so that
// it stands out against any picture and any background.
constexpr int kFocusLight = 2;
constexpr int kFocusDark = 1;

}  // namespace

TEzRgnBtn::TEzRgnBtn(QWidget* parent) : QWidget(parent) {
    static std::once_flag accessible;
    std::call_once(accessible, [] { QAccessible::installFactory(RegionButtonAccessibleFactory); });
    // Tab and a click give it the focus; the look shows it only for the keyboard.
    setFocusPolicy(Qt::StrongFocus);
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
    if (QAccessible::isActive()) {
        QAccessible::State changed;
        changed.disabled = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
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
    // The keyboard's focus looks like the pointer over it.
    if (enabled_ && ((hovered_ && !pressed_) || FocusShown())) return picUp_.Empty() ? resting : &picUp_;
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
    if (FocusShown()) DrawFocusOutline(painter);
}

void TEzRgnBtn::DrawPicture(const TPicture& picture, QPainter& painter) const {
    // The drawing that suits the screen: a sharper one covers the same
    // logical pixels, so sizes and the shape stay those of the bitmap.
    const QImage& bitmap = picture.BitmapFor(painter.device()->devicePixelRatioF());
    if (paintMode_ != pmTransparent) {
        painter.drawImage(0, 0, bitmap);
        return;
    }
    // Pixels of the top-left colour are left undrawn: what lies beneath shows.
    QImage keyed = bitmap.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = bitmap.pixel(0, 0) & 0xffffffu;
    keyed.setDevicePixelRatio(bitmap.devicePixelRatio());
    for (int y = 0; y < keyed.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(keyed.scanLine(y));
        for (int x = 0; x < keyed.width(); ++x)
            if ((row[x] & 0xffffffu) == key) row[x] = 0;
    }
    painter.drawImage(0, 0, keyed);
}

void TEzRgnBtn::DrawFocusOutline(QPainter& painter) const {
    // Along the inside of the shape (outside it nothing shows): the shape
    // less the shape shrunk by the outline's width.
    const QRegion shape = regionApplied_ && !mask().isEmpty() ? mask() : QRegion(rect());
    auto shrunk = [&shape](int by) {
        QRegion r = shape;
        for (int dy = -by; dy <= by; ++dy)
            for (int dx = -by; dx <= by; ++dx) r &= shape.translated(dx, dy);
        return r;
    };
    const QRegion light = shrunk(kFocusLight);
    const QRegion inner = shrunk(kFocusLight + kFocusDark);
    painter.save();
    painter.setClipRegion(shape.subtracted(light));
    painter.fillRect(rect(), QColor(0xFF, 0xFF, 0xFF));
    painter.setClipRegion(light.subtracted(inner));
    painter.fillRect(rect(), QColor(0x00, 0x00, 0x00));
    painter.restore();
}

bool TEzRgnBtn::FocusShown() const { return keyboardFocus_ && hasFocus(); }

void TEzRgnBtn::FocusLookChanged() {
    if (FocusShown() == focusDrawn_) return;
    focusDrawn_ = FocusShown();
    Paint();
}

void TEzRgnBtn::focusInEvent(QFocusEvent* event) {
    switch (event->reason()) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason: keyboardFocus_ = true; break;
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason: break;  // back to the window: as it was
    default: keyboardFocus_ = false; break;
    }
    QWidget::focusInEvent(event);
    FocusLookChanged();
}

void TEzRgnBtn::focusOutEvent(QFocusEvent* event) {
    // Leaving the window, or the window being disabled for a while, keeps
    // the mark for when the focus comes back.
    const bool away =
        event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason || !isEnabled();
    if (!away) keyboardFocus_ = false;
    QWidget::focusOutEvent(event);
    FocusLookChanged();
}

void TEzRgnBtn::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: {
        event->accept();
        keyboardFocus_ = true;
        FocusLookChanged();
        // One click per key stroke, however long it is held. The X server
        // repeats a held key as a release and a press of the same moment;
        // the toolkit marks the pair as a repeat only when both have arrived
        // by the time it looks, so the moment tells as well.
        const bool repeat = event->isAutoRepeat() ||
                            (event->timestamp() != 0 && event->key() == releasedKey_ && event->timestamp() == releasedAt_);
        if (!repeat) Click();
        return;
    }
    case Qt::Key_Right:
    case Qt::Key_Down:
        event->accept();
        focusNextChild();
        return;
    case Qt::Key_Left:
    case Qt::Key_Up:
        event->accept();
        focusPreviousChild();
        return;
    default: QWidget::keyPressEvent(event); return;
    }
}

void TEzRgnBtn::keyReleaseEvent(QKeyEvent* event) {
    releasedKey_ = event->key();
    releasedAt_ = event->timestamp();
    QWidget::keyReleaseEvent(event);
}

void TEzRgnBtn::PictureChanged(TPicture*) { Paint(); }

void TEzRgnBtn::Click() {
    if (!enabled_) return;
    if (onClick_) onClick_(this);
}

void TEzRgnBtn::AutoRepeatTick(QObject*) { Click(); }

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

void TEzRgnBtn::enterEvent(QEnterEvent*) { PointerOver(true); }

void TEzRgnBtn::leaveEvent(QEvent*) { PointerOver(false); }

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
    // The mouse took over: the focus, if here, no longer shows.
    keyboardFocus_ = false;
    focusDrawn_ = false;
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
