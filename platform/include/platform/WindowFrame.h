#pragma once
// A window's frame as designed: its border, title bar and title-bar buttons.
// Qt's window flags say most of it, but Qt words the Motif hints
// (_MOTIF_WM_HINTS) for some flag sets differently from what the frame needs
// (a title bar without buttons, say, goes out with no decorations at all), so
// the hints are written here, on X11, each time the window is shown. The
// window manager decides in the end: some keep minimise and close whatever
// the hints say.
class QWidget;

namespace rvt::platform {

enum class WindowFrame {
    FixedNoButtons,  // fixed border and title bar; no menu, minimise, maximise or close
    FixedCloseOnly,  // fixed border and title bar with a close button only
    FixedMinimise,   // fixed border and title bar with system menu, minimise and close
    Sizeable,        // sizeable border, title bar with menu, minimise, maximise and close
    Borderless,      // no border and no title bar, not movable
};

// The Motif hints: which of `functions` and `decorations` are given (`flags`),
// and their bits.
struct MotifHints {
    unsigned long flags = 0;
    unsigned long functions = 0;
    unsigned long decorations = 0;
    bool operator==(const MotifHints&) const = default;
};

namespace mwm {
inline constexpr unsigned long kHintsFunctions = 1UL << 0;
inline constexpr unsigned long kHintsDecorations = 1UL << 1;
inline constexpr unsigned long kFuncResize = 1UL << 1;
inline constexpr unsigned long kFuncMove = 1UL << 2;
inline constexpr unsigned long kFuncMinimize = 1UL << 3;
inline constexpr unsigned long kFuncMaximize = 1UL << 4;
inline constexpr unsigned long kFuncClose = 1UL << 5;
inline constexpr unsigned long kDecorBorder = 1UL << 1;
inline constexpr unsigned long kDecorResizeH = 1UL << 2;
inline constexpr unsigned long kDecorTitle = 1UL << 3;
inline constexpr unsigned long kDecorMenu = 1UL << 4;
inline constexpr unsigned long kDecorMinimize = 1UL << 5;
inline constexpr unsigned long kDecorMaximize = 1UL << 6;
}  // namespace mwm

MotifHints MotifHintsFor(WindowFrame frame);

// Gives `window` (a top-level window, before it is first shown) the frame:
// its window flags now, and on X11 its Motif hints at every showing.
void SetWindowFrame(QWidget* window, WindowFrame frame);

}  // namespace rvt::platform
