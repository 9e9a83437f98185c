/*
 * Converts packed colour values to QColor and applies a background or text colour to a single
 * widget by editing a copy of its palette and setting it back.
 */
#include "platform/Colours.h"

#include <QPalette>
#include <QWidget>

namespace rvt::platform {

// The low byte is red, the next green and the third blue, and the top byte is ignored: 0x0000FF
// gives pure red and 0xFF0000 pure blue.
QColor ColorFromBgr(unsigned value) {
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

void SetBackground(QWidget* w, const QColor& colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour);
    p.setColor(w->backgroundRole(), colour);
    w->setPalette(p);
    // Without auto-fill the widget does not paint its palette's background, so the colour set
    // above would not show.
    w->setAutoFillBackground(true);
}

void SetTextColor(QWidget* w, const QColor& colour, bool alsoDisabled) {
    QPalette p = w->palette();
    for (auto g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        // The disabled group keeps its existing colour unless asked, so disabled text can still
        // look different from enabled text.
        if (g == QPalette::Disabled && !alsoDisabled) continue;
        p.setColor(g, QPalette::WindowText, colour);
        p.setColor(g, QPalette::ButtonText, colour);
        p.setColor(g, QPalette::Text, colour);
    }
    w->setPalette(p);
}

}  // namespace rvt::platform
