#include "editor/Controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <limits>

#include "platform/Desktop.h"

static void InitEditorQrc() { Q_INIT_RESOURCE(editor); }

namespace rvt::editor {

namespace {

// A CR would end the line in the descriptor and shift every later field, so a
// pasted or typed one never enters a single-line field.
void KeepSingleLine(QLineEdit* e) {
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& text) {
        if (!text.contains(QLatin1Char('\r'))) return;
        int pos = e->cursorPosition();
        pos -= text.left(pos).count(QLatin1Char('\r'));
        e->setText(QString(text).remove(QLatin1Char('\r')));
        e->setCursorPosition(pos);
    });
}

// Descriptor lines have no length limit; the field's default cap would cut them.
void Unlimited(QLineEdit* e) { e->setMaxLength(std::numeric_limits<int>::max()); }

void Place(QWidget* w, const char* name, QRect r) {
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(r);
}

// The windows were laid out for a narrower face. A caption that does not fit
// its designed width is condensed a little, so it stays inside its window
// and frame; only past that does it grow, so that it is never cut off.
constexpr int kNarrowestStretch = 85;

void FitWidth(QWidget* w) {
    const int designed = w->width();
    QFont f = w->font();
    for (int stretch = 99; w->sizeHint().width() > designed && stretch >= kNarrowestStretch; --stretch) {
        f.setStretch(stretch);
        w->setFont(f);
    }
    w->resize(std::max(designed, w->sizeHint().width()), w->height());
}

void SetFieldColours(QWidget* w) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, platform::kColor3DDkShadow);
    for (auto g : {QPalette::Active, QPalette::Inactive}) p.setColor(g, QPalette::Text, kLime);
    w->setPalette(p);
}

}  // namespace

QFont SansFont(int px, bool bold) {
    QFont f = platform::DesignFont(QStringLiteral("MS Sans Serif"), px, bold);
    // The windows were laid out for that face's metrics; Liberation Sans has
    // nearly the same widths, so prefer it where it is installed.
    f.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("MS Sans Serif")});
    return f;
}

QLabel* MakeLabel(QWidget* parent, const char* name, QRect r, const QString& text, const QFont& f, const QColor& colour,
                  bool transparent) {
    auto* l = new QLabel(text, parent);
    Place(l, name, r);
    l->setFont(f);
    SetTextColor(l, colour);
    if (!transparent) SetBackground(l, kBlack);
    FitWidth(l);
    return l;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, QRect r, const QString& text, const QFont& f) {
    auto* e = new QLineEdit(text, parent);
    Place(e, name, r);
    e->setFont(f);
    SetFieldColours(e);
    Unlimited(e);
    KeepSingleLine(e);
    return e;
}

QComboBox* MakeCombo(QWidget* parent, const char* name, QRect r, const QStringList& items, const QString& text,
                     const QFont& f) {
    auto* c = new QComboBox(parent);
    Place(c, name, r);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->addItems(items);
    c->setFont(f);
    SetFieldColours(c);
    Unlimited(c->lineEdit());
    KeepSingleLine(c->lineEdit());
    SetComboText(c, text);
    // A picked item is selected with its start in view, ready to be typed over.
    QObject::connect(c, &QComboBox::activated, c->lineEdit(),
                     [e = c->lineEdit()] { e->setSelection(int(e->text().size()), -int(e->text().size())); });
    return c;
}

QPushButton* MakeButton(QWidget* parent, const char* name, QRect r, const QString& text, const QFont& f) {
    auto* b = new QPushButton(text, parent);
    Place(b, name, r);
    b->setFont(f);
    SetTextColor(b, kBlack);
    // Enter on a focused button clicks that button, as on the authoring system.
    b->setAutoDefault(true);
    return b;
}

QGroupBox* MakeGroup(QWidget* parent, const char* name, QRect r, const QString& caption) {
    auto* g = new QGroupBox(caption, parent);
    Place(g, name, r);
    g->setFont(SansFont(13, true));
    SetTextColor(g, kYellow);
    SetBackground(g, kBlack);
    return g;
}

QRadioButton* MakeRadio(QWidget* parent, const char* name, QRect r, const QString& text) {
    auto* b = new QRadioButton(text, parent);
    Place(b, name, r);
    b->setFont(SansFont(13));
    SetTextColor(b, kLime);
    return b;
}

QCheckBox* MakeCheck(QWidget* parent, const char* name, QRect r, const QString& text, const QFont& f,
                     const QColor& colour) {
    auto* b = new QCheckBox(text, parent);
    Place(b, name, r);
    b->setFont(f);
    SetTextColor(b, colour);
    SetBackground(b, kBlack);
    FitWidth(b);
    return b;
}

QFrame* MakeBevelFrame(QWidget* parent, const char* name, QRect r, BevelStyle style) {
    auto* f = new QFrame(parent);
    Place(f, name, r);
    f->setFrameStyle(QFrame::Box | (style == BevelStyle::Raised ? QFrame::Raised : QFrame::Sunken));
    f->setAttribute(Qt::WA_TransparentForMouseEvents);
    return f;
}

QFrame* MakeBevelLine(QWidget* parent, const char* name, QRect r) {
    auto* f = new QFrame(parent);
    Place(f, name, r);
    f->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    f->setAttribute(Qt::WA_TransparentForMouseEvents);
    return f;
}

QLabel* MakeImage(QWidget* parent, const char* name, QRect r, const QString& resource) {
    auto* l = new QLabel(parent);
    Place(l, name, r);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setPixmap(QPixmap(resource));
    return l;
}

void SetComboText(QComboBox* box, const QString& text) {
    const QSignalBlocker block(box);
    box->setCurrentIndex(-1);
    box->setEditText(text);
}

QString TextOf(const QWidget* control) {
    if (const auto* c = qobject_cast<const QComboBox*>(control)) return c->currentText();
    if (const auto* e = qobject_cast<const QLineEdit*>(control)) return e->text();
    return {};
}

void ShowText(QWidget* control, const QString& text) {
    QLineEdit* edit = nullptr;
    if (auto* c = qobject_cast<QComboBox*>(control)) {
        SetComboText(c, text);
        edit = c->lineEdit();
    } else if ((edit = qobject_cast<QLineEdit*>(control))) {
        edit->setText(text);
    }
    // A field scrolls to its cursor, which setText leaves at the end.
    if (edit) edit->setCursorPosition(0);
}

void ShowTexts(const std::vector<TextControl>& table, const EditorDocument& document, int line) {
    for (const TextControl& row : table) {
        if (line == 0 || row.slot.line == line) ShowText(row.control, document.Text(row.slot));
    }
}

void StoreTexts(const std::vector<TextControl>& table, EditorDocument& document) {
    for (const TextControl& row : table) document.SetText(row.slot, TextOf(row.control));
}

void InitEditorResources() {
    static const bool once = (InitEditorQrc(), true);
    (void)once;
}

}  // namespace rvt::editor
