#include "editor/Form3.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

#include "editor/Controls.h"
#include "editor/EditorRules.h"
#include "platform/Guard.h"
#include "platform/Services.h"
#include "platform/WindowFrame.h"

namespace rvt::editor {

namespace {

// Used by BitBtn1 to pick the description file.
platform::FileDialogOptions DescriptionDialogOptions() {
    platform::FileDialogOptions o;
    o.filter = QStringLiteral("Textfiles|*.txt;*.doc;*.rtf");
    o.hideReadOnly = true;
    return o;
}

}  // namespace

TForm3::TForm3(EditorDocument& document)
    : Document(document), OpenDialog1(TFileDialog::Open, DescriptionDialogOptions()) {
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Movie informations"));
    platform::SetWindowFrame(this, platform::WindowFrame::FixedCloseOnly);
    // A dialog, so that it can stay above the window it belongs to.
    setWindowFlags((windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);
    // Closing this window is not counted when Qt decides whether the last window has closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFixedSize(361, 255);
    SetBackground(this, kBlack);
    setFont(SansFont(11));

    const QFont t = SansFont(13, true);
    const QFont f = SansFont(11);
    Image1 = MakeImage(this, "Image1", {0, 0, 361, 255}, QStringLiteral(":/editor/background.jpg"));
    Bevel1 = MakeBevelFrame(this, "Bevel1", {8, 8, 345, 217}, BevelStyle::Raised);
    Bevel2 = MakeBevelFrame(this, "Bevel2", {96, 16, 161, 25}, BevelStyle::Lowered);
    Label8 = MakeLabel(this, "Label8", {101, 19, 151, 20}, QStringLiteral("Movie informations"), SansFont(16, true),
                       kYellow);
    Label1 = MakeLabel(this, "Label1", {24, 52, 78, 16}, QStringLiteral("Playlength:"), t, kYellow);
    Edit1 = MakeEdit(this, "Edit1", {184, 48, 153, 21}, QString(), f);
    Label2 = MakeLabel(this, "Label2", {24, 76, 74, 16}, QStringLiteral("Language:"), t, kYellow);
    Edit2 = MakeEdit(this, "Edit2", {184, 72, 153, 21}, QString(), f);
    Label3 = MakeLabel(this, "Label3", {24, 100, 95, 16}, QStringLiteral("Audio-Bitrate:"), t, kYellow);
    ComboBox2 =
        MakeCombo(this, "ComboBox2", {184, 96, 153, 21},
                  {QStringLiteral("320 kBit/s, Stereo (39 KB/s)"), QStringLiteral("256 kBit/s, Stereo (31 KB/s)"),
                   QStringLiteral("224 kBit/s, Stereo (27 KB/s)"), QStringLiteral("192 kBit/s, Stereo (23 KB/s)"),
                   QStringLiteral("160 kBit/s, Stereo (20 KB/s)"), QStringLiteral("128 kBit/s, Stereo (16 KB/s)"),
                   QStringLiteral("112 kBit/s, Stereo (14 KB/s)"), QStringLiteral("96 kBit/s, Stereo (12 KB/s)"),
                   QStringLiteral("64 kBit/s, Stereo (8 KB/s)")},
                  QString(), f);
    Label4 = MakeLabel(this, "Label4", {24, 124, 60, 16}, QStringLiteral("Director:"), t, kYellow);
    Edit3 = MakeEdit(this, "Edit3", {184, 120, 153, 21}, QString(), f);
    Label5 = MakeLabel(this, "Label5", {24, 148, 26, 16}, QStringLiteral("CD:"), t, kYellow);
    const QStringList digits = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"),
                                QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9")};
    // Both disc combos offer 1 to 9, and typed text is checked by DiscCountCheck.
    ComboBox1 = MakeCombo(this, "ComboBox1", {184, 144, 33, 21}, digits, QString(), f);
    Label7 = MakeLabel(this, "Label7", {226, 148, 14, 16}, QStringLiteral("of"), t, kYellow, false);
    ComboBox3 = MakeCombo(this, "ComboBox3", {248, 144, 33, 21}, digits, QString(), f);
    Label6 = MakeLabel(this, "Label6", {24, 172, 128, 16}, QStringLiteral("Movie description:"), t, kYellow);
    Edit4 = MakeEdit(this, "Edit4", {184, 168, 121, 21}, QString(), f);
    BitBtn1 = MakeButton(this, "BitBtn1", {304, 168, 33, 22}, QString(), f);
    BitBtn1->setIcon(QIcon(QStringLiteral(":/editor/arrowpage.png")));
    BitBtn1->setIconSize(QSize(20, 16));
    CheckBox1 = MakeCheck(this, "CheckBox1", {24, 200, 137, 17}, QStringLiteral("Disable informations"),
                          SansFont(11, true), kYellow);
    BitBtn2 = MakeButton(this, "BitBtn2", {8, 224, 345, 25}, QStringLiteral("OK"), f);
    BitBtn2->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    BitBtn2->setDefault(true);

    // Keyboard order 0..9: Edit1, Edit2, Edit3, BitBtn1, ComboBox1, Edit4,
    // ComboBox2, ComboBox3, BitBtn2, CheckBox1.
    QWidget* order[] = {Edit1, Edit2, Edit3, BitBtn1, ComboBox1, Edit4, ComboBox2, ComboBox3, BitBtn2, CheckBox1};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
    Edit1->setFocus();

    Texts = {{{11}, Edit1},        {{12}, Edit2},        {{13}, ComboBox2}, {{14}, Edit3},
             {{15, 0}, ComboBox1}, {{15, 1}, ComboBox3}, {{16}, Edit4}};
    ShowTexts(Texts, Document);
    // Set before connecting toggled, so filling the box here does not run CheckBox1Click.
    CheckBox1->setChecked(Document.InfoDisabled == 1);

    platform::ConnectGuarded(BitBtn2, &QPushButton::clicked, this, &TForm3::BitBtn2Click);
    platform::ConnectGuarded(BitBtn1, &QPushButton::clicked, this, &TForm3::BitBtn1Click);
    // toggled also fires when ShowLine sets the box from code; the handler then writes back the
    // value just read.
    platform::ConnectGuarded(CheckBox1, &QCheckBox::toggled, this, &TForm3::CheckBox1Click);
    // Every change of the text, typed or picked; fills from code block it.
    // Not "activated": a box also sends that when the field loses the focus
    // to the message box with a text that names an item, which would show
    // the message twice.
    platform::ConnectGuarded(ComboBox1, &QComboBox::editTextChanged, this, &TForm3::ComboBox1Change);
    platform::ConnectGuarded(ComboBox3, &QComboBox::editTextChanged, this, &TForm3::ComboBox3Change);
    // Registered last, once every control in Texts exists.
    Document.AddView(this);
}

// Unregisters so the document stops calling ShowLine on a destroyed window.
TForm3::~TForm3() { Document.RemoveView(this); }

void TForm3::ShowLine(int line) {
    if (line == 10) CheckBox1->setChecked(Document.InfoDisabled == 1);
    ShowTexts(Texts, Document, line);
}

void TForm3::StoreTexts() { editor::StoreTexts(Texts, Document); }

void TForm3::BitBtn2Click() { close(); }

// Only 1 and 0 are written, matching the "== 1" tests used to show it.
void TForm3::CheckBox1Click() { Document.InfoDisabled = CheckBox1->isChecked() ? 1 : 0; }

void TForm3::ComboBox1Change() { DiscCountCheck(); }
void TForm3::ComboBox3Change() { DiscCountCheck(); }

void TForm3::DiscCountCheck() {
    // Shows the error when the count is below the number; for example, CD 3 of 2. Text that is not
    // an integer, such as an empty field while typing, makes StrToInt throw EConvertError out of
    // this call.
    if (!DiscCountPlausible(ComboBox1->currentText().toStdString(), ComboBox3->currentText().toStdString())) {
        platform::Platform().Dialogs().ShowBox(this, platform::BoxKind::Error, QString::fromLatin1(kDiscCountMessage));
    }
}

// The description path is stored relative to StartDir; a path outside it only loses its leading
// slash.
void TForm3::BitBtn1Click() { PickInto(OpenDialog1, Edit4, Document.StartDir, OutsideRule::BelowRoot, this); }

void TForm3::keyPressEvent(QKeyEvent* e) {
    // Unlike the main window, Enter and Return close through OK without checking whether it is
    // enabled.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        BitBtn2->click();
        return;
    }
    QWidget::keyPressEvent(e);
}

}  // namespace rvt::editor
