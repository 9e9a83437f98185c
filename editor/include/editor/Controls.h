#pragma once
// Small builders for the designed controls: fixed places, fonts and colours.
#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <vector>

#include "editor/EditorDocument.h"
#include "platform/Colours.h"

class QWidget;
class QLabel;
class QLineEdit;
class QPushButton;
class QFrame;
class QCheckBox;
class QRadioButton;
class QGroupBox;
class QComboBox;
class QAbstractButton;

namespace rvt::editor {

using platform::kBlack;
using platform::kLime;
using platform::kRed;
using platform::kYellow;

// "MS Sans Serif" at `px` pixels.
QFont SansFont(int px, bool bold = false);

// Text colour while enabled (disabled controls keep the platform's grey),
// and background.
using platform::SetBackground;
using platform::SetTextColor;

// Every builder names the control (objectName) and places it.
QLabel* MakeLabel(QWidget* parent, const char* name, QRect r, const QString& text, const QFont& f, const QColor& colour,
                  bool transparent = true);
QLineEdit* MakeEdit(QWidget* parent, const char* name, QRect r, const QString& text, const QFont& f);
QComboBox* MakeCombo(QWidget* parent, const char* name, QRect r, const QStringList& items, const QString& text,
                     const QFont& f);
QPushButton* MakeButton(QWidget* parent, const char* name, QRect r, const QString& text, const QFont& f);
QGroupBox* MakeGroup(QWidget* parent, const char* name, QRect r, const QString& caption);
QRadioButton* MakeRadio(QWidget* parent, const char* name, QRect r, const QString& text);
QCheckBox* MakeCheck(QWidget* parent, const char* name, QRect r, const QString& text, const QFont& f,
                     const QColor& colour);
enum class BevelStyle { Lowered, Raised };
QFrame* MakeBevelFrame(QWidget* parent, const char* name, QRect r, BevelStyle style);
QFrame* MakeBevelLine(QWidget* parent, const char* name, QRect r);
// A picture drawn unscaled from its top-left corner.
QLabel* MakeImage(QWidget* parent, const char* name, QRect r, const QString& resource);

// Sets the text of an editable combo box from code (no change handler runs).
void SetComboText(QComboBox* box, const QString& text);

// One text control of a window and the document text it shows.
struct TextControl {
    TextSlot slot;
    QWidget* control;  // an edit field or an editable combo box
};

// The text of an edit field or an editable combo box.
QString TextOf(const QWidget* control);
// Fills an edit field or an editable combo box from code: no change handler
// runs, and the field shows the start of the text, however long it is.
void ShowText(QWidget* control, const QString& text);

// Walking a window's table: shows the document's texts of `line` (of every
// line when 0), or hands the controls' texts to the document.
void ShowTexts(const std::vector<TextControl>& table, const EditorDocument& document, int line = 0);
void StoreTexts(const std::vector<TextControl>& table, EditorDocument& document);

// The editor's pictures live in its resources; call before using them.
void InitEditorResources();

}  // namespace rvt::editor
