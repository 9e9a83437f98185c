#include "launcher/Controls.h"

#include <QEvent>
#include <QPainter>

#include "platform/Pictures.h"

namespace rvt::launcher {

namespace {
const QColor kHighlight(0xFF, 0xFF, 0xFF);
const QColor kShadow(0x80, 0x80, 0x80);

// Top and left edges in `topLeft`, bottom and right in `bottomRight`.
void Frame3D(QPainter& p, const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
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
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TBevel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (style_ == Raised)
        Frame3D(p, rect(), kHighlight, kShadow);
    else
        Frame3D(p, rect(), kShadow, kHighlight);
}

TImage::TImage(QWidget* parent, const QRect& bounds, bool stretch) : QWidget(parent), stretch_(stretch) {
    setGeometry(bounds);
}

void TImage::LoadFromFile(const std::string& storedPath) {
    // The loader leaves `loaded` as it was on an error, and so do we.
    QImage loaded = picture_;
    platform::LoadPicture(storedPath, loaded, stretch_ ? size() : QSize());
    SetPicture(loaded);
}

void TImage::SetPicture(const QImage& picture) {
    picture_ = picture;
    update();
}

void TImage::paintEvent(QPaintEvent*) {
    if (picture_.isNull()) return;
    QPainter p(this);
    if (stretch_) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(rect(), picture_);
    } else {
        p.drawImage(0, 0, picture_);
    }
}

TFlatSpeedButton::TFlatSpeedButton(QWidget* parent, const QRect& bounds, const QString& caption, const QFont& font,
                                   const QColor& textColor)
    : QAbstractButton(parent), textColor_(textColor) {
    setGeometry(bounds);
    setText(caption);
    setFont(font);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
}

bool TFlatSpeedButton::FrameShown() const { return isDown() || (hovered_ && isEnabled()); }

bool TFlatSpeedButton::event(QEvent* e) {
    switch (e->type()) {
    case QEvent::Enter:
    case QEvent::HoverEnter:
        hovered_ = true;
        update();
        break;
    case QEvent::Leave:
    case QEvent::HoverLeave:
        hovered_ = false;
        update();
        break;
    default:
        break;
    }
    return QAbstractButton::event(e);
}

void TFlatSpeedButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (isDown())
        Frame3D(p, rect(), kShadow, kHighlight);
    else if (FrameShown())
        Frame3D(p, rect(), kHighlight, kShadow);
    p.setFont(font());
    p.setPen(isEnabled() ? textColor_ : kShadow);
    // Pressed captions move down and right by one pixel, as on a real button.
    const QRect textRect = isDown() ? rect().translated(1, 1) : rect();
    p.drawText(textRect, Qt::AlignCenter | Qt::TextShowMnemonic, text());
}

TEditBox::TEditBox(QWidget* parent, const QRect& bounds) : QWidget(parent) {
    setGeometry(bounds);
    setFocusPolicy(Qt::NoFocus);
}

void TEditBox::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    update();
}

void TEditBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    const QRect r = rect();
    p.fillRect(r.adjusted(2, 2, -2, -2), palette().color(group, QPalette::Base));
    // The sunken edge of an edit control: two lines on each side.
    Frame3D(p, r, kShadow, kHighlight);
    Frame3D(p, r.adjusted(1, 1, -1, -1), platform::kColor3DDkShadow, platform::kColorBtnFace);
    p.setPen(palette().color(group, QPalette::Text));
    p.setFont(font());
    p.setClipRect(r.adjusted(2, 2, -2, -2));
    p.drawText(r.adjusted(4, 2, -3, -2), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text_);
}

QLabel* MakeLabel(QWidget* parent, const QRect& bounds, const QString& text, const QFont& font, const QColor& color,
                  Qt::Alignment alignment) {
    auto* label = new QLabel(parent);
    label->setGeometry(bounds);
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
