/*
 * Draws the launcher's own controls with QPainter: flat bevels, a picture box that can carry a
 * double-resolution copy, a flat button that frames itself only on hover or press, a read-only
 * sunken text box, and plain labels. One helper, Frame3D, draws the raised and sunken edges by
 * choosing which colour goes on the top-left and which on the bottom-right. The flat button keeps
 * its own record of keyboard focus, set and cleared by focus, key and hide events, apart from Qt's
 * focus.
 */
#include "launcher/Controls.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <mutex>

namespace rvt::launcher {

namespace {
// White and grey edge colours; swapping them between the two corners turns a raised edge into a
// sunken one.
const QColor kHighlight(0xFF, 0xFF, 0xFF);
const QColor kShadow(0x80, 0x80, 0x80);

// Top and left edges in `topLeft`, bottom and right in `bottomRight`.
void Frame3D(QPainter& p, const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
    // right() and bottom() are the last pixel column and row, so the frame lies on the widget's
    // outermost pixels and stays inside it.
    p.setPen(topLeft);
    p.drawLine(r.left(), r.top(), r.right(), r.top());
    p.drawLine(r.left(), r.top(), r.left(), r.bottom());
    p.setPen(bottomRight);
    p.drawLine(r.right(), r.top(), r.right(), r.bottom());
    p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
}
}  // namespace

TBevel::TBevel(QWidget* parent, Style style, const QRect& bounds) : QWidget(parent), style_(style) {
    setGeometry(bounds);
    // Bevels are decoration laid over other controls, so clicks pass through to whatever lies
    // beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TBevel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (style_ == Raised)
        Frame3D(p, rect(), kHighlight, kShadow);
    else
        Frame3D(p, rect(), kShadow, kHighlight);
}

// Makes screen readers treat TImage as a graphic; any other class gets nullptr so Qt tries its
// other factories.
QAccessibleInterface* ImageAccessibleFactory(const QString& className, QObject* object) {
    if (className != QLatin1String(TImage::staticMetaObject.className()) || !object->isWidgetType()) return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Graphic);
}

TImage::TImage(QWidget* parent, const QRect& bounds, bool stretch) : QWidget(parent), stretch_(stretch) {
    static std::once_flag accessible;
    // The factory is installed once per process, when the first TImage is built, however many are
    // made.
    std::call_once(accessible, [] { QAccessible::installFactory(ImageAccessibleFactory); });
    setGeometry(bounds);
}

void TImage::SetPicture(const QImage& picture, const QImage& sharper) {
    picture_ = picture;
    sharper_ = QImage();
    // The sharper picture is kept only when it is a whole multiple, at least twice, of the plain
    // one in both directions; e.g. a 100 x 80 picture accepts 200 x 160 with ratio 2, but not 150
    // x 120 (150 % 100 is 50) or 200 x 150.
    if (!picture.isNull() && !sharper.isNull() && sharper.width() % picture.width() == 0) {
        const int scale = sharper.width() / picture.width();
        if (scale >= 2 && sharper.height() == picture.height() * scale) {
            sharper_ = sharper;
            // With this ratio QPainter treats the sharper picture as having the plain picture's
            // logical size.
            sharper_.setDevicePixelRatio(scale);
        }
    }
    update();
}

void TImage::paintEvent(QPaintEvent*) {
    if (picture_.isNull()) return;
    QPainter p(this);
    // The sharper picture is used only on a screen with more than one device pixel per logical
    // pixel.
    const bool sharp = !sharper_.isNull() && devicePixelRatioF() > 1;
    const QImage& shown = sharp ? sharper_ : picture_;
    // Unstretched, both pictures are drawn over this same area from the top-left corner, at the
    // plain picture's size.
    const QRectF natural(QPointF(0, 0), QSizeF(picture_.size()));
    if (stretch_) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // Stretched pictures fill the whole widget, smoothed, whatever their aspect ratio.
        p.drawImage(QRectF(rect()), shown);
    } else {
        p.drawImage(natural, shown);
    }
}

TFlatSpeedButton::TFlatSpeedButton(QWidget* parent, const QRect& bounds, const QString& caption, const QFont& font,
                                   const QColor& textColor)
    : QAbstractButton(parent), textColor_(textColor) {
    setGeometry(bounds);
    setText(caption);
    setFont(font);
    // Tab reaches it; a click does not take the focus, as designed.
    setFocusPolicy(Qt::TabFocus);
    // WA_Hover makes Qt send the HoverEnter and HoverLeave events that event() uses to show the
    // frame.
    setAttribute(Qt::WA_Hover);
}

void TFlatSpeedButton::focusInEvent(QFocusEvent* e) {
    // Only the keyboard's focus shows; a window that opens gives it silently.
    if (e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason ||
        e->reason() == Qt::ShortcutFocusReason)
        keyboardFocus_ = true;
    QAbstractButton::focusInEvent(e);
}

void TFlatSpeedButton::focusOutEvent(QFocusEvent* e) {
    // Leaving the window keeps the mark for when it comes back.
    if (e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason) keyboardFocus_ = false;
    QAbstractButton::focusOutEvent(e);
}

void TFlatSpeedButton::hideEvent(QHideEvent* e) {
    // A window shown again starts without the mark.
    keyboardFocus_ = false;
    QAbstractButton::hideEvent(e);
}

void TFlatSpeedButton::keyPressEvent(QKeyEvent* e) {
    // The keypad modifier is ignored so the numeric keypad's Enter counts too; a held key repeats
    // without clicking again.
    if ((e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
        (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        e->accept();
        keyboardFocus_ = true;
        if (!e->isAutoRepeat()) click();
        return;
    }
    // Space itself is left to QAbstractButton; here it only turns on the focus mark and repaints.
    if (e->key() == Qt::Key_Space && !keyboardFocus_) {
        keyboardFocus_ = true;
        update();
    }
    QAbstractButton::keyPressEvent(e);
}

// The raised frame shows when pressed, or when the mouse is over an enabled button.
bool TFlatSpeedButton::FrameShown() const { return isDown() || (hovered_ && isEnabled()); }

bool TFlatSpeedButton::event(QEvent* e) {
    switch (e->type()) {
    case QEvent::KeyPress: {
        // Tab stays here when this is the window's only stop: show the focus.
        const int key = static_cast<QKeyEvent*>(e)->key();
        if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && hasFocus() && !keyboardFocus_) {
            keyboardFocus_ = true;
            update();
        }
        break;
    }
    case QEvent::Enter:
    case QEvent::HoverEnter:
        // Both plain and hover enter and leave events are handled, so the frame follows the mouse
        // whichever kind arrives.
        hovered_ = true;
        update();
        break;
    case QEvent::Leave:
    case QEvent::HoverLeave:
        hovered_ = false;
        update();
        break;
    default: break;
    }
    // Every event, including those handled above, still goes on to the base class.
    return QAbstractButton::event(e);
}

void TFlatSpeedButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Sunken when pressed, raised when hovered, otherwise no frame at all, so the button looks
    // flat.
    if (isDown())
        Frame3D(p, rect(), kShadow, kHighlight);
    else if (FrameShown())
        Frame3D(p, rect(), kHighlight, kShadow);
    p.setFont(font());
    p.setPen(isEnabled() ? textColor_ : kShadow);
    // Pressed captions move down and right by one pixel, as on a real button.
    const QRect textRect = isDown() ? rect().translated(1, 1) : rect();
    p.drawText(textRect, Qt::AlignCenter | Qt::TextShowMnemonic, text());
    if (FocusShown()) {
        p.setPen(QPen(isEnabled() ? textColor_ : kShadow, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        // With a one-pixel pen drawRect covers one pixel past the rect, so this dotted rectangle
        // lies three pixels in on every side, clear of the frame.
        p.drawRect(rect().adjusted(3, 3, -4, -4));
    }
}

TEditBox::TEditBox(QWidget* parent, const QRect& bounds) : QWidget(parent) {
    setGeometry(bounds);
    // The box only shows text and never takes focus.
    setFocusPolicy(Qt::NoFocus);
}

void TEditBox::setText(const QString& text) {
    // Repaints only when the text really changes.
    if (text == text_) return;
    text_ = text;
    update();
}

void TEditBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    const QRect r = rect();
    // The background fills only the inside, two pixels in, leaving room for the two-line edge.
    p.fillRect(r.adjusted(2, 2, -2, -2), palette().color(group, QPalette::Base));
    // The sunken edge of an edit control: two lines on each side.
    Frame3D(p, r, kShadow, kHighlight);
    Frame3D(p, r.adjusted(1, 1, -1, -1), platform::kColor3DDkShadow, platform::kColorBtnFace);
    p.setPen(palette().color(group, QPalette::Text));
    p.setFont(font());
    // The clip keeps long text inside the edge; it is left-aligned with a four-pixel margin and
    // cut off, not elided.
    p.setClipRect(r.adjusted(2, 2, -2, -2));
    p.drawText(r.adjusted(4, 2, -3, -2), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text_);
}

QLabel* MakeLabel(QWidget* parent, const QRect& bounds, const QString& text, const QFont& font, const QColor& color,
                  Qt::Alignment alignment) {
    auto* label = new QLabel(parent);
    label->setGeometry(bounds);
    // Plain text, so any '<' in a caption is shown as it is and never taken as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(false);
    label->setAlignment(alignment);
    label->setFont(font);
    platform::SetTextColor(label, color, true);
    label->setAutoFillBackground(false);  // transparent
    label->setText(text);
    return label;
}

}  // namespace rvt::launcher
