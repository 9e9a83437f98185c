#pragma once
// The small controls the launcher's windows are built from: bevels, picture
// boxes, flat speed buttons and fixed labels.
#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QWidget>

#include "platform/Colours.h"

namespace rvt::launcher {

// A 1-pixel 3-D box frame. It lets the mouse through to what lies below.
class TBevel : public QWidget {
    Q_OBJECT
public:
    enum Style { Raised, Lowered };
    TBevel(QWidget* parent, Style style, const QRect& bounds);
    Style style() const { return style_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Style style_;
};

// A picture box. `Stretch` draws the picture scaled to the box (aspect ratio
// not kept); otherwise it is drawn at its natural size from the top-left.
// Screen readers see a graphic named by accessibleName().
class TImage : public QWidget {
    Q_OBJECT
public:
    TImage(QWidget* parent, const QRect& bounds, bool stretch);

    // `sharper`, when given, is the same picture drawn at a whole multiple of
    // its size; it is drawn instead on screens with that many device pixels
    // per pixel (devicePixelRatio() tells its scale).
    void SetPicture(const QImage& picture, const QImage& sharper = {});
    const QImage& Picture() const { return picture_; }
    const QImage& SharperPicture() const { return sharper_; }
    bool Stretch() const { return stretch_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QImage picture_;
    QImage sharper_;
    bool stretch_;
};

// A flat speed button: no background of its own (what lies below shows
// through), its caption, and a button frame only while the pointer is over
// it or it is held down. Tab reaches it (a click does not focus it); Return
// and Space click it, and a dotted frame shows the focus the keyboard gave.
class TFlatSpeedButton : public QAbstractButton {
    Q_OBJECT
public:
    TFlatSpeedButton(QWidget* parent, const QRect& bounds, const QString& caption, const QFont& font,
                     const QColor& textColor);
    QColor TextColor() const { return textColor_; }
    // Whether the frame is drawn now (hover or pressed).
    bool FrameShown() const;
    // Whether the keyboard focus is drawn now.
    bool FocusShown() const { return keyboardFocus_ && hasFocus(); }

protected:
    void paintEvent(QPaintEvent*) override;
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    QColor textColor_;
    bool hovered_ = false;
    bool keyboardFocus_ = false;
};

// A display-only edit box: a sunken 3-D border, the box's background and one
// line of text from its left edge, clipped. It takes no focus and no input;
// colours come from its palette (Base, Text), also when disabled.
class TEditBox : public QWidget {
    Q_OBJECT
public:
    TEditBox(QWidget* parent, const QRect& bounds);
    QString text() const { return text_; }
    void setText(const QString& text);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString text_;
};

// A label of fixed place and size, its text in `color` also when disabled;
// text is never read as markup.
QLabel* MakeLabel(QWidget* parent, const QRect& bounds, const QString& text, const QFont& font, const QColor& color,
                  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop);

// The colours and their setters come from the platform, shared with the editor.
using platform::ColorFromBgr;
using platform::kBlack;
using platform::kLime;
using platform::kRed;
using platform::kYellow;
using platform::SetBackground;

}  // namespace rvt::launcher
