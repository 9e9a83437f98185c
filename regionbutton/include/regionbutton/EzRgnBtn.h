#pragma once
// TEzRgnBtn: a picture button whose window takes the shape of its resting
// picture. It paints PicIdle at rest, PicUp under the pointer, PicDown while
// held and PicDsbld when disabled (each falling back to the resting picture
// when empty), takes the size of what it paints, and in pmCrop cuts away every
// pixel that has the colour of PicIdle's top-left pixel.
//
// Typical use, as the launcher's form sets each button up (its pictures are
// the launcher's own, see launcher/ButtonArt.h):
//     auto* b = new TEzRgnBtn(form);
//     b->setGeometry(374, 112, 110, 169);
//     b->SetPicIdle(TPicture(LoadButtonArt(TButtonArt::Play, false)));
//     b->SetPicUp(TPicture(LoadButtonArt(TButtonArt::Play, true)));
//     b->SetPaintMode(pmCrop);
//     b->SetOnClick([form](QObject*) { form->EzRgnBtn6Click(); });
//
// Qt mapping of the mouse messages:
//  - WM_LBUTTONDOWN / WM_LBUTTONUP: left-button press and release. Qt grabs
//    the mouse implicitly on a press, which is the capture.
//  - WM_LBUTTONDBLCLK: Qt's double-click event, which replaces the second
//    press; it is dropped.
//  - CM_MOUSEENTER / CM_MOUSELEAVE: Qt's Enter and Leave while the mouse is
//    not captured. While it is captured Qt reports neither (and sends a
//    belated Leave after a release outside), so the button derives them from
//    the mouse moves it receives: the pointer is over the button when it lies
//    in the rectangle and, when a mask is set, in the mask. Each enter is
//    followed by exactly one leave whatever the source.
//
// Keyboard and screen readers: the button takes the focus by Tab and by a
// click. Return and Space click it (through Click, so a disabled one does
// nothing) and the arrow keys move the focus along the parent's tab chain.
// The focus shows, as the hover picture with an outline along the shape,
// only once the keyboard has moved it there: a mouse click never leaves a
// mark. Screen readers see a push button named by accessibleName(), disabled
// with Enabled, whose press action clicks it.
//
// Sharp on any screen: each picture may hold sharper drawings of itself
// (TPicture::AddSharper); painting picks the one that suits the screen's
// device pixel ratio, while size and shape always come from the bitmap.
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "regionbutton/ImageList.h"
#include "regionbutton/PaintLock.h"
#include "regionbutton/Picture.h"

class QTimer;

namespace rvt::regionbutton {

enum TPaintMode : std::uint8_t { pmNormal = 0, pmCrop = 1, pmTransparent = 2 };

// Message numbers carried in TWMMouse::Msg.
inline constexpr std::uint32_t WM_LBUTTONDOWN = 0x0201;
inline constexpr std::uint32_t WM_LBUTTONUP = 0x0202;
inline constexpr std::uint32_t WM_LBUTTONDBLCLK = 0x0203;
inline constexpr std::uint32_t CM_MOUSEENTER = 0xB013;
inline constexpr std::uint32_t CM_MOUSELEAVE = 0xB014;

// Flags in TWMMouse::Keys: buttons held and modifier keys, after the event.
inline constexpr std::uint32_t MK_LBUTTON = 0x0001;
inline constexpr std::uint32_t MK_RBUTTON = 0x0002;
inline constexpr std::uint32_t MK_SHIFT = 0x0004;
inline constexpr std::uint32_t MK_CONTROL = 0x0008;
inline constexpr std::uint32_t MK_MBUTTON = 0x0010;
inline constexpr std::uint32_t MK_XBUTTON1 = 0x0020;
inline constexpr std::uint32_t MK_XBUTTON2 = 0x0040;

// The mouse message a handler receives. Enter and leave carry zero keys and
// position; press and release carry client coordinates.
struct TWMMouse {
    std::uint32_t Msg = 0;
    std::uint32_t Keys = 0;
    std::int16_t XPos = 0;
    std::int16_t YPos = 0;
    std::int32_t Result = 0;
};

using TOnMouseEvent = std::function<void(const TWMMouse& Msg)>;
using TNotifyEvent = std::function<void(QObject* Sender)>;

class TEzRgnBtn : public QWidget {
    Q_OBJECT
public:
    explicit TEzRgnBtn(QWidget* parent = nullptr);
    ~TEzRgnBtn() override;

    // Repeats the click every 300 ms while held with the pointer over it.
    // Takes effect at the next pointer enter, leave, press or release.
    bool AutoRepeat() const { return autoRepeat_; }
    void SetAutoRepeat(bool value) { autoRepeat_ = value; }

    // The button's own enabled flag; the widget itself stays enabled, so it
    // keeps tracking the mouse and firing its four mouse events.
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value);
    bool Disabled() const { return !enabled_; }

    // The picture objects live as long as the button; writes copy into them.
    TPicture* PicIdle() { return &picIdle_; }
    TPicture* PicDown() { return &picDown_; }
    TPicture* PicDsbld() { return &picDsbld_; }
    TPicture* PicUp() { return &picUp_; }
    const TPicture* PicIdle() const { return &picIdle_; }
    const TPicture* PicDown() const { return &picDown_; }
    const TPicture* PicDsbld() const { return &picDsbld_; }
    const TPicture* PicUp() const { return &picUp_; }
    // Writing PicIdle in pmCrop shapes the window anew from it.
    void SetPicIdle(const TPicture& value);
    void SetPicDown(const TPicture& value) { picDown_.Assign(&value); }
    void SetPicDsbld(const TPicture& value) { picDsbld_.Assign(&value); }
    void SetPicUp(const TPicture& value) { picUp_.Assign(&value); }

    TPaintMode PaintMode() const { return paintMode_; }
    void SetPaintMode(TPaintMode value);

    // Importing copies images 0..3 into PicIdle, PicUp, PicDown, PicDsbld;
    // the list is only referred to, and never changes the window's shape.
    TImageList* ImageList() const { return imageList_; }
    void SetImageList(TImageList* value);

    TOnMouseEvent OnMouseDown() const { return onMouseDown_; }
    TOnMouseEvent OnMouseEnter() const { return onMouseEnter_; }
    TOnMouseEvent OnMouseLeave() const { return onMouseLeave_; }
    TOnMouseEvent OnMouseUp() const { return onMouseUp_; }
    void SetOnMouseDown(TOnMouseEvent handler) { onMouseDown_ = std::move(handler); }
    void SetOnMouseEnter(TOnMouseEvent handler) { onMouseEnter_ = std::move(handler); }
    void SetOnMouseLeave(TOnMouseEvent handler) { onMouseLeave_ = std::move(handler); }
    void SetOnMouseUp(TOnMouseEvent handler) { onMouseUp_ = std::move(handler); }
    // Fired with the button as sender by Click while Enabled.
    TNotifyEvent OnClick() const { return onClick_; }
    void SetOnClick(TNotifyEvent handler) { onClick_ = std::move(handler); }

    // Chooses the picture for the current state, takes its size and draws it
    // at once (a synchronous repaint when the button is on screen).
    virtual void Paint();
    // Fires OnClick when Enabled; does nothing otherwise.
    virtual void Click();
    // The repeat timer's expiry: one Click.
    virtual void AutoRepeatTick(QObject* Sender);
    // Bound to the four pictures' change notifications: repaints at once.
    void PictureChanged(TPicture* Sender);

    // The picture the current state paints: may be empty.
    const TPicture* ChosenPicture() const;

    bool Hovered() const { return hovered_; }
    bool Pressed() const { return pressed_; }
    // The button has the focus and shows it (the keyboard brought it there).
    bool FocusShown() const;
    bool RegionApplied() const { return regionApplied_; }
    const QTimer* RepeatTimer() const { return repeatTimer_; }
    const TPaintLock& PaintLock() const { return paintLock_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

    // The message handlers, each after the base handling of its message.
    void CMMouseEnter(const TWMMouse& Msg);
    void CMMouseLeave(const TWMMouse& Msg);
    void WMLButtonDown(const TWMMouse& Msg);
    void WMLButtonUp(const TWMMouse& Msg);

    void UpdateRepeatTimer();
    void ApplyRegion();
    void RemoveRegion();

private:
    void DrawPicture(const TPicture& picture, QPainter& painter) const;
    void DrawFocusOutline(QPainter& painter) const;
    // Repaints when the focus look changed since it was last drawn.
    void FocusLookChanged();
    // The pointer-over state of the message level: where enter and leave come from.
    void PointerOver(bool over);
    bool PointOverButton(QPoint p) const;

    TPaintLock paintLock_;
    bool regionApplied_ = false;
    QTimer* repeatTimer_ = nullptr;
    bool autoRepeat_ = false;
    TPaintMode paintMode_ = pmNormal;
    bool pressed_ = false;
    bool hovered_ = false;
    bool enabled_ = true;
    TOnMouseEvent onMouseDown_;
    TOnMouseEvent onMouseEnter_;
    TOnMouseEvent onMouseLeave_;
    TOnMouseEvent onMouseUp_;
    TNotifyEvent onClick_;
    TPicture picIdle_;
    TPicture picDown_;
    TPicture picDsbld_;
    TPicture picUp_;
    QPointer<TImageList> imageList_;

    bool captured_ = false;      // left button pressed on us and not released
    bool clickPending_ = false;  // the press may still become a click
    bool pointerOver_ = false;   // an enter was dispatched and no leave yet
    bool resizePending_ = false;
    bool keyboardFocus_ = false;  // the focus came by the keyboard
    bool focusDrawn_ = false;     // FocusShown() when last decided
    int releasedKey_ = 0;         // the last key released here, and when
    quint64 releasedAt_ = 0;
};

// Sets the window shape of `window` to the shape of `picture`: every pixel
// whose colour differs from pixel (0, 0). A shape too complex for the display
// server falls back to the picture's rectangle, with one warning.
void SetPictureRegion(QWidget* window, const TPicture& picture);
// Sets the window shape of `window` to the rectangle of `picture`'s size.
void SetRectRegion(QWidget* window, const TPicture& picture);
// Applies `shape` as the window's mask. Qt reads an empty mask as "no mask",
// so an empty shape is kept as a one-pixel mask outside the window.
void SetWindowShape(QWidget* window, const QRegion& shape);

}  // namespace rvt::regionbutton
