#include "editor/Form1.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

#include "editor/Controls.h"
#include "editor/Form2.h"
#include "editor/Form3.h"
#include "platform/Desktop.h"
#include "platform/Files.h"
#include "platform/Guard.h"
#include "platform/WindowFrame.h"

namespace rvt::editor {

namespace {

using platform::FileDialogOptions;

// filterIndex picks which description|pattern pair is selected first; the default is 1.
// OpenDialog1 passes 2, which is its "all" pair.
FileDialogOptions OpenOptions(const char* filter, int filterIndex = 1) {
    FileDialogOptions o;
    o.filter = QString::fromLatin1(filter);
    o.filterIndex = filterIndex;
    o.hideReadOnly = true;
    return o;
}

// Offers "rvt" with the ".ini" extension and requests no question before writing over an existing
// file.
FileDialogOptions SaveOptions() {
    FileDialogOptions o;
    o.filter = QStringLiteral("ini|*.ini");
    o.fileName = QStringLiteral("rvt");
    o.defaultExt = QStringLiteral(".ini");
    o.hideReadOnly = true;
    o.noReadOnlyReturn = true;
    o.overwritePrompt = false;
    return o;
}

}  // namespace

// The order matters. Resources are loaded before any picture is built, and the view is added only
// once the controls exist, so document updates find them. FormCreate runs last, guarded.
TForm1::TForm1(EditorDocument& document)
    : Document(document),
      SaveDialog1(TFileDialog::Save, SaveOptions()),
      OpenDialog1(TFileDialog::Open, OpenOptions("ini|*.ini|all|*.*", 2)),
      OpenDialog2(TFileDialog::Open, OpenOptions("avi|*.avi|mpeg|*.mpg")),
      OpenDialog3(TFileDialog::Open, OpenOptions("Images|*.gif;*.jpg;*.bmp;*.tif")),
      OpenDialog4(TFileDialog::Open, OpenOptions("Executable files|*.exe")) {
    InitEditorResources();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("ZIV Idivove for 'Kelpa launching system'"));
    platform::SetWindowFrame(this, platform::WindowFrame::FixedMinimise);
    setFixedSize(457, 426);
    SetBackground(this, kBlack);
    setFont(SansFont(11));
    move(253, 111);
    BuildControls();
    Document.AddView(this);
    platform::Guarded(this, [this] { FormCreate(); });
}

// Unregisters so the document stops calling ShowLine on a destroyed window.
TForm1::~TForm1() { Document.RemoveView(this); }

void TForm1::BuildControls() {
    const QFont w = SansFont(11);
    const QFont l = SansFont(13);
    const QFont b = SansFont(13, true);

    // ToolButton1 to ToolButton3 are plain spacer widgets between the toolbar buttons. ToolButton2
    // carries a sunken vertical line as a divider.
    ToolBar1 = new QWidget(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setGeometry(0, 0, 457, 29);
    SetBackground(ToolBar1, kBlack);
    ToolButton3 = new QWidget(ToolBar1);
    ToolButton3->setObjectName(QStringLiteral("ToolButton3"));
    ToolButton3->setGeometry(0, 2, 7, 23);
    BitBtn5 = MakeButton(ToolBar1, "BitBtn5", {7, 2, 24, 23}, QString(), w);
    BitBtn5->setIcon(QIcon(QStringLiteral(":/editor/new.png")));
    ToolButton1 = new QWidget(ToolBar1);
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    ToolButton1->setGeometry(31, 2, 9, 23);
    BitBtn4 = MakeButton(ToolBar1, "BitBtn4", {40, 2, 25, 23}, QString(), w);
    BitBtn4->setIcon(QIcon(QStringLiteral(":/editor/open.png")));
    ToolButton2 = new QWidget(ToolBar1);
    ToolButton2->setObjectName(QStringLiteral("ToolButton2"));
    ToolButton2->setGeometry(65, 2, 22, 23);
    auto* divider = new QFrame(ToolButton2);
    divider->setFrameStyle(QFrame::VLine | QFrame::Sunken);
    divider->setGeometry(10, 0, 2, 23);
    BitBtn6 = MakeButton(ToolBar1, "BitBtn6", {87, 2, 75, 23}, QStringLiteral("&About"), w);
    BitBtn6->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));

    // Built before the group boxes, so the later siblings are stacked above it and the picture
    // stays in the background.
    Image1 = MakeImage(this, "Image1", {0, 29, 457, 397}, QStringLiteral(":/editor/background.jpg"));
    Bevel1 = MakeBevelLine(this, "Bevel1", {0, 32, 457, 2});

    GroupBox1 = MakeGroup(this, "GroupBox1", {8, 40, 233, 113}, QStringLiteral("Movie preferences"));
    Label6 = MakeLabel(GroupBox1, "Label6", {16, 32, 29, 16}, QStringLiteral("Titel:"), l, kLime, false);
    Edit1 = MakeEdit(GroupBox1, "Edit1", {72, 24, 137, 24}, QString(), l);
    BitBtn12 =
        MakeButton(GroupBox1, "BitBtn12", {72, 48, 137, 16}, QStringLiteral("Movie Informations"), SansFont(11, true));
    Label1 = MakeLabel(GroupBox1, "Label1", {16, 80, 56, 16}, QStringLiteral("Videofile:"), l, kLime, false);
    Edit2 = MakeEdit(GroupBox1, "Edit2", {72, 72, 137, 24}, QString(), l);
    BitBtn2 = MakeButton(GroupBox1, "BitBtn2", {208, 72, 17, 25}, QStringLiteral("..."), b);

    GroupBox2 = MakeGroup(this, "GroupBox2", {8, 160, 233, 145}, QStringLiteral("Covers"));
    Label3 = MakeLabel(GroupBox2, "Label3", {16, 32, 70, 16}, QStringLiteral("Front cover:"), l, kLime, false);
    Edit3 = MakeEdit(GroupBox2, "Edit3", {88, 24, 121, 24}, QString(), l);
    BitBtn8 = MakeButton(GroupBox2, "BitBtn8", {208, 24, 17, 25}, QStringLiteral("..."), b);
    Label4 = MakeLabel(GroupBox2, "Label4", {16, 72, 71, 16}, QStringLiteral("Back cover:"), l, kLime, false);
    Edit4 = MakeEdit(GroupBox2, "Edit4", {88, 64, 121, 24}, QString(), l);
    BitBtn9 = MakeButton(GroupBox2, "BitBtn9", {208, 64, 17, 25}, QStringLiteral("..."), b);
    Label5 = MakeLabel(GroupBox2, "Label5", {16, 112, 45, 16}, QStringLiteral("Thumb:"), l, kLime, false);
    Edit5 = MakeEdit(GroupBox2, "Edit5", {88, 104, 121, 24}, QString(), l);
    BitBtn10 = MakeButton(GroupBox2, "BitBtn10", {208, 104, 17, 25}, QStringLiteral("..."), b);

    GroupBox3 = MakeGroup(this, "GroupBox3", {256, 40, 193, 265}, QStringLiteral("Player"));
    Bevel2 = MakeBevelFrame(GroupBox3, "Bevel2", {8, 24, 177, 73}, BevelStyle::Lowered);
    RadioButton1 = MakeRadio(GroupBox3, "RadioButton1", {16, 40, 113, 17}, QStringLiteral("MicroDVD"));
    CheckBox1 = MakeCheck(GroupBox3, "CheckBox1", {40, 64, 97, 17}, QStringLiteral("fullscreen"), SansFont(12), kLime);
    Bevel3 = MakeBevelFrame(GroupBox3, "Bevel3", {8, 104, 177, 65}, BevelStyle::Lowered);
    RadioButton2 = MakeRadio(GroupBox3, "RadioButton2", {16, 112, 113, 17}, QStringLiteral("Mediaplayer"));
    CheckBox2 = MakeCheck(GroupBox3, "CheckBox2", {40, 136, 129, 17}, QStringLiteral("fullscreen (Mediap. <7)"),
                          SansFont(12), kLime);
    Bevel4 = MakeBevelFrame(GroupBox3, "Bevel4", {8, 176, 177, 73}, BevelStyle::Lowered);
    RadioButton3 = MakeRadio(GroupBox3, "RadioButton3", {16, 184, 113, 17}, QStringLiteral("Other"));
    Label7 = MakeLabel(GroupBox3, "Label7", {40, 213, 30, 16}, QStringLiteral("Path:"), l, kLime, false);
    Edit6 = MakeEdit(GroupBox3, "Edit6", {72, 208, 89, 21}, QString(), SansFont(12));
    BitBtn11 = MakeButton(GroupBox3, "BitBtn11", {160, 208, 17, 22}, QStringLiteral("..."), b);

    GroupBox4 = MakeGroup(this, "GroupBox4", {8, 312, 441, 49}, QStringLiteral("Codec"));
    Edit7 = MakeEdit(GroupBox4, "Edit7", {8, 16, 409, 24}, QString(), l);
    BitBtn1 = MakeButton(GroupBox4, "BitBtn1", {416, 16, 17, 25}, QStringLiteral("..."), b);

    BitBtn3 = MakeButton(this, "BitBtn3", {8, 360, 441, 25}, QStringLiteral("&Save"), w);
    BitBtn3->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    BitBtn3->setDefault(true);
    BitBtn7 = MakeButton(this, "BitBtn7", {8, 392, 441, 25}, QStringLiteral("&Close this shit!"), w);
    BitBtn7->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));

    // The radio buttons do not change each other's state on their own: every
    // change goes through PlayerSettings, which keeps exactly one selected.
    for (QRadioButton* r : {RadioButton1, RadioButton2, RadioButton3}) r->setAutoExclusive(false);

    // Keyboard order follows this list, not the screen. Codec Edit7 and its button come last,
    // after the toolbar buttons.
    QWidget* order[] = {Edit1,    Edit2,    BitBtn2,      BitBtn12,     Edit3,        Edit4,     Edit5,     BitBtn8,
                        BitBtn9,  BitBtn10, RadioButton1, RadioButton2, RadioButton3, CheckBox1, CheckBox2, Edit6,
                        BitBtn11, BitBtn3,  BitBtn4,      BitBtn5,      BitBtn6,      BitBtn7,   Edit7,     BitBtn1};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
    Edit1->setFocus();

    Texts = {{{1}, Edit1}, {{2}, Edit2}, {{3}, Edit3}, {{4}, Edit4}, {{5}, Edit5}, {{6}, Edit6}, {{7}, Edit7}};
    ShowTexts(Texts, Document);

    // Every button reaches its handler through ConnectGuarded, as Wire does for each one.
    Wire(BitBtn4, &TForm1::BitBtn4Click);
    Wire(BitBtn5, &TForm1::BitBtn5Click);
    Wire(BitBtn3, &TForm1::BitBtn3Click);
    Wire(BitBtn6, &TForm1::BitBtn6Click);
    Wire(BitBtn12, &TForm1::BitBtn12Click);
    Wire(BitBtn2, &TForm1::BitBtn2Click);
    Wire(BitBtn8, &TForm1::BitBtn8Click);
    Wire(BitBtn9, &TForm1::BitBtn9Click);
    Wire(BitBtn10, &TForm1::BitBtn10Click);
    Wire(BitBtn11, &TForm1::BitBtn11Click);
    Wire(BitBtn1, &TForm1::BitBtn1Click);
    Wire(RadioButton1, &TForm1::RadioButton1Click);
    Wire(RadioButton2, &TForm1::RadioButton2Click);
    Wire(RadioButton3, &TForm1::RadioButton3Click);
    Wire(CheckBox1, &TForm1::CheckBox1Click);
    Wire(CheckBox2, &TForm1::CheckBox2Click);
    // Close goes through closeEvent, which quits the whole application.
    platform::ConnectGuarded(BitBtn7, &QPushButton::clicked, this, &QWidget::close);

    // Needs the radio buttons and check boxes to exist; it copies Document.Player onto them.
    ShowPlayerSettings();
}

void TForm1::Wire(QAbstractButton* b, void (TForm1::*handler)()) {
    platform::ConnectGuarded(b, &QAbstractButton::clicked, this, handler);
}

// StartDir is the working folder with trailing slashes removed. For example, "/home/u/" becomes
// "/home/u", while "/" stays "/".
void TForm1::FormCreate() {
    // PlayerKind, FullScreen and InfoDisabled start as the document's.
    Document.StartDir = StartDirFrom(platform::CurrentDirectory());
}

// Called with a document line number; 0 redraws every text field, as ShowTexts does.
void TForm1::ShowLine(int line) { ShowTexts(Texts, Document, line); }

// Copies the text of every field in Texts into the document.
void TForm1::StoreTexts() { editor::StoreTexts(Texts, Document); }

// Rewrites every player control from the settings. Because auto-exclusive is off, each radio
// button is set on its own. Setting state from code emits no clicked signal, so no handler runs
// again.
void TForm1::ShowPlayerSettings() {
    const PlayerSettings& p = Document.Player;
    RadioButton1->setChecked(p.Selected == PlayerOption::MicroDVD);
    RadioButton2->setChecked(p.Selected == PlayerOption::Mediaplayer);
    RadioButton3->setChecked(p.Selected == PlayerOption::Other);
    // Nothing ever enables "MicroDVD" or "Other".
    RadioButton1->setEnabled(false);
    RadioButton3->setEnabled(false);
    CheckBox1->setEnabled(p.CheckBox1.enabled);
    CheckBox1->setChecked(p.CheckBox1.checked);
    CheckBox2->setEnabled(p.CheckBox2.enabled);
    CheckBox2->setChecked(p.CheckBox2.checked);
    Edit6->setEnabled(p.PathEnabled);
    BitBtn11->setEnabled(p.PathEnabled);
}

// A click toggles the button in Qt, but Player is unchanged, so redrawing puts the button back as
// it was.
void TForm1::RadioButton1Click() {
    // "MicroDVD" can never be selected.
    ShowPlayerSettings();
}

void TForm1::RadioButton2Click() {
    // When Mediaplayer is already selected, nothing changes and false comes back. The redraw still
    // runs, so clicking a checked radio does not leave it unticked.
    Document.Player.SelectMediaplayer();
    ShowPlayerSettings();
}

void TForm1::RadioButton3Click() {
    PlayerSettings& player = Document.Player;
    // Skipped when Other is already selected, so a repeated click does not run SelectOther again.
    if (player.Selected != PlayerOption::Other) player.SelectOther();
    ShowPlayerSettings();
}

void TForm1::CheckBox1Click() {
    PlayerSettings& player = Document.Player;
    // Stores the box's new tick, but FullScreen is toggled rather than copied from it. For
    // example, 0 becomes 1.
    player.FullScreenBoxClicked(player.CheckBox1, CheckBox1->isChecked());
    ShowPlayerSettings();
}

void TForm1::CheckBox2Click() {
    PlayerSettings& player = Document.Player;
    player.FullScreenBoxClicked(player.CheckBox2, CheckBox2->isChecked());
    ShowPlayerSettings();
}

void TForm1::BitBtn4Click() {
    if (!OpenDialog1.Execute(this)) return;
    OpenNamed(OpenDialog1.FileName);
}

// Loading and redrawing are up to the document.
void TForm1::OpenNamed(const QString& fileName) { Document.Open(fileName); }

// Asks for a save name, hands it to the document, and then saves through BitBtn3Click.
void TForm1::BitBtn5Click() {
    if (!SaveDialog1.Execute(this)) return;
    Document.ChooseFile(SaveDialog1.FileName);
    BitBtn3Click();
}

// BitBtn3Click and BitBtn5Click call each other. The loop ends when the dialog is cancelled, or
// when FileChosen is 1 after ChooseFile.
void TForm1::BitBtn3Click() {
    if (Document.FileChosen != 1) {
        BitBtn5Click();
        return;
    }
    Document.Save();
}

// This window is disabled while the About box is shown, so only the About box takes input. Form2
// emits Closed when it closes.
void TForm1::BitBtn6Click() {
    platform::CenterOverOnce(Form2, this);
    Form2->show();
    setEnabled(false);
}

void TForm1::BitBtn12Click() {
    // When the window is already open, a second click neither moves it nor shows it again.
    if (Form3->isVisible()) return;
    platform::CenterOverOnce(Form3, this);
    Form3->show();
}

// Video and image picks outside StartDir lose their leading slash. Executables outside it keep
// their whole path. The three cover fields share OpenDialog3, so each pick starts from the last
// image chosen.
void TForm1::BitBtn2Click() { PickInto(OpenDialog2, Edit2, Document.StartDir, OutsideRule::BelowRoot, this); }
void TForm1::BitBtn8Click() { PickInto(OpenDialog3, Edit3, Document.StartDir, OutsideRule::BelowRoot, this); }
void TForm1::BitBtn9Click() { PickInto(OpenDialog3, Edit4, Document.StartDir, OutsideRule::BelowRoot, this); }
void TForm1::BitBtn10Click() { PickInto(OpenDialog3, Edit5, Document.StartDir, OutsideRule::BelowRoot, this); }
void TForm1::BitBtn11Click() { PickInto(OpenDialog4, Edit6, Document.StartDir, OutsideRule::KeepWhole, this); }
void TForm1::BitBtn1Click() { PickInto(OpenDialog4, Edit7, Document.StartDir, OutsideRule::KeepWhole, this); }

void TForm1::keyPressEvent(QKeyEvent* e) {
    // Enter that no other button took is the default button's click.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && BitBtn3->isEnabled()) {
        BitBtn3->click();
        return;
    }
    QWidget::keyPressEvent(e);
}

// Accepts the close and ends the event loop, taking any open About or information window with it.
void TForm1::closeEvent(QCloseEvent* e) {
    e->accept();
    QCoreApplication::quit();
}

}  // namespace rvt::editor
