#pragma once
// The colours both programs are drawn in, and putting them on widgets.
#include <QColor>

class QWidget;

namespace rvt::platform {

// System colours.
inline const QColor kColor3DDkShadow{0x40, 0x40, 0x40};
inline const QColor kColorBtnFace{0xD4, 0xD0, 0xC8};
inline const QColor kColorWindowText{0, 0, 0};

// The designs' own colours.
inline const QColor kBlack{0, 0, 0};
inline const QColor kYellow{0xFF, 0xFF, 0};
inline const QColor kLime{0, 0xFF, 0};
inline const QColor kRed{0xFF, 0, 0};

// A colour from a Windows colour value (blue-green-red byte order).
QColor ColorFromBgr(unsigned value);

// Fills `w`'s background with `colour` in every state.
void SetBackground(QWidget* w, const QColor& colour);

// `w`'s text in `colour` (window, button and edit text). Disabled controls
// keep the platform's grey unless `alsoDisabled`.
void SetTextColor(QWidget* w, const QColor& colour, bool alsoDisabled = false);

}  // namespace rvt::platform
