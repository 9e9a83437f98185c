#include "platform/WindowFrame.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

#include <X11/Xlib.h>

namespace rvt::platform {

namespace {

// Writes the hints on Qt's own connection, so they follow the ones Qt wrote
// when it made the window, and reach the server before the window is mapped.
void WriteMotifHints(QWidget* window, const MotifHints& hints) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* dpy = x11 ? x11->display() : nullptr;
    if (!dpy) return;
    const Atom atom = XInternAtom(dpy, "_MOTIF_WM_HINTS", False);
    // Format 32 properties travel as longs, whatever their size.
    long data[5] = {static_cast<long>(hints.flags), static_cast<long>(hints.functions),
                    static_cast<long>(hints.decorations), 0, 0};
    XChangeProperty(dpy, static_cast<Window>(window->winId()), atom, atom, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(data), 5);
    XFlush(dpy);
}

// Qt writes its own hints when it makes the native window, which happens on
// the way to the first showing (and again if the window is ever made anew).
// The show event comes after that and before the window is mapped.
class FrameHintsWriter : public QObject {
public:
    FrameHintsWriter(QWidget* window, WindowFrame frame) : QObject(window), hints_(MotifHintsFor(frame)) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched == parent())
            WriteMotifHints(static_cast<QWidget*>(watched), hints_);
        return false;
    }

private:
    MotifHints hints_;
};

Qt::WindowFlags FlagsFor(WindowFrame frame) {
    const Qt::WindowFlags fixed = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    switch (frame) {
    case WindowFrame::FixedNoButtons: return fixed;
    case WindowFrame::FixedCloseOnly: return fixed | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    case WindowFrame::FixedMinimise:
        return fixed | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
    case WindowFrame::Sizeable: return Qt::Window;
    case WindowFrame::Borderless: return Qt::Window | Qt::FramelessWindowHint;
    }
    return Qt::Window;
}

}  // namespace

MotifHints MotifHintsFor(WindowFrame frame) {
    using namespace mwm;
    const unsigned long both = kHintsFunctions | kHintsDecorations;
    switch (frame) {
    case WindowFrame::FixedNoButtons: return {both, kFuncMove, kDecorBorder | kDecorTitle};
    case WindowFrame::FixedCloseOnly: return {both, kFuncMove | kFuncClose, kDecorBorder | kDecorTitle};
    case WindowFrame::FixedMinimise:
        return {both, kFuncMove | kFuncMinimize | kFuncClose, kDecorBorder | kDecorTitle | kDecorMenu | kDecorMinimize};
    case WindowFrame::Sizeable:
        return {both, kFuncResize | kFuncMove | kFuncMinimize | kFuncMaximize | kFuncClose,
                kDecorBorder | kDecorResizeH | kDecorTitle | kDecorMenu | kDecorMinimize | kDecorMaximize};
    case WindowFrame::Borderless: return {both, 0, 0};
    }
    return {};
}

void SetWindowFrame(QWidget* window, WindowFrame frame) {
    window->setWindowFlags(FlagsFor(frame));
    new FrameHintsWriter(window, frame);
}

}  // namespace rvt::platform
