#include "editor/Form1.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

#include "descriptor/MovieDescriptor.h"
#include "editor/Controls.h"
#include "editor/EditorRules.h"
#include "editor/Form2.h"
#include "editor/Form3.h"
#include "platform/Desktop.h"
#include "platform/Files.h"
#include "platform/Guard.h"

namespace rvt::editor {

namespace {

using platform::FileDialogOptions;

FileDialogOptions OpenOptions(const char* filter, int filterIndex = 1) {
    FileDialogOptions o;
    o.filter = QString::fromLatin1(filter);
    o.filterIndex = filterIndex;
    o.hideReadOnly = true;
    return o;
}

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

std::string LocalName(const QString& name) { return QFile::encodeName(name).toStdString(); }

}  // namespace

void PickInto(TFileDialog& dialog, QLineEdit* target, const std::string& startDir, OutsideRule rule,
              QWidget* parent) {
    if (!dialog.Execute(parent)) return;
    const std::string stored = PickedPath(startDir, LocalName(dialog.FileName), rule);
    target->setText(QFile::decodeName(QByteArray::fromStdString(stored)));
}

TForm1::TForm1()
    : SaveDialog1(TFileDialog::Save, SaveOptions()),
      OpenDialog1(TFileDialog::Open, OpenOptions("ini|*.ini|all|*.*", 2)),
      OpenDialog2(TFileDialog::Open, OpenOptions("avi|*.avi|mpeg|*.mpg")),
      OpenDialog3(TFileDialog::Open, OpenOptions("Images|*.gif;*.jpg;*.bmp;*.tif")),
      OpenDialog4(TFileDialog::Open, OpenOptions("Executable files|*.exe")) {
    InitEditorResources();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("ZIV Idivove for 'Kelpa launching system'"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(457, 426);
    SetBackground(this, kBlack);
    setFont(SansFont(11));
    move(253, 111);
    BuildControls();
    platform::Guarded(this, [this] { FormCreate(); });
}

void TForm1::BuildControls() {
    const QFont w = SansFont(11);
    const QFont l = SansFont(13);
    const QFont b = SansFont(13, true);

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

    Image1 = MakeImage(this, "Image1", {0, 29, 457, 397}, QStringLiteral(":/editor/background.jpg"));
    Bevel1 = MakeBevelLine(this, "Bevel1", {0, 32, 457, 2});

    GroupBox1 = MakeGroup(this, "GroupBox1", {8, 40, 233, 113}, QStringLiteral("Movie preferences"));
    Label6 = MakeLabel(GroupBox1, "Label6", {16, 32, 29, 16}, QStringLiteral("Titel:"), l, kLime, false);
    Edit1 = MakeEdit(GroupBox1, "Edit1", {72, 24, 137, 24}, QStringLiteral("Moviename"), l);
    BitBtn12 = MakeButton(GroupBox1, "BitBtn12", {72, 48, 137, 16}, QStringLiteral("Movie Informations"),
                          SansFont(11, true));
    Label1 = MakeLabel(GroupBox1, "Label1", {16, 80, 56, 16}, QStringLiteral("Videofile:"), l, kLime, false);
    Edit2 = MakeEdit(GroupBox1, "Edit2", {72, 72, 137, 24}, QStringLiteral("Video\\movie.avi"), l);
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
    CheckBox1 = MakeCheck(GroupBox3, "CheckBox1", {40, 64, 97, 17}, QStringLiteral("fullscreen"), SansFont(12),
                          kLime);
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
    Edit7 = MakeEdit(GroupBox4, "Edit7", {8, 16, 409, 24}, QStringLiteral("Codec\\Kelpa311alpha.exe"), l);
    BitBtn1 = MakeButton(GroupBox4, "BitBtn1", {416, 16, 17, 25}, QStringLiteral("..."), b);

    BitBtn3 = MakeButton(this, "BitBtn3", {8, 360, 441, 25}, QStringLiteral("&Save"), w);
    BitBtn3->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    BitBtn3->setDefault(true);
    BitBtn7 = MakeButton(this, "BitBtn7", {8, 392, 441, 25}, QStringLiteral("&Close this shit!"), w);
    BitBtn7->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));

    // The radio buttons do not change each other's state on their own: every
    // change goes through PlayerSettings, which keeps exactly one selected.
    for (QRadioButton* r : {RadioButton1, RadioButton2, RadioButton3}) r->setAutoExclusive(false);

    QWidget* order[] = {Edit1,        Edit2,        BitBtn2,   BitBtn12,  Edit3,    Edit4,   Edit5,
                        BitBtn8,      BitBtn9,      BitBtn10,  RadioButton1, RadioButton2, RadioButton3,
                        CheckBox1,    CheckBox2,    Edit6,     BitBtn11,  BitBtn3,  BitBtn4, BitBtn5,
                        BitBtn6,      BitBtn7,      Edit7,     BitBtn1};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
    Edit1->setFocus();

    const char* start[] = {"Moviename", "Video\\movie.avi", "", "", "", "", "Codec\\Kelpa311alpha.exe"};
    for (int i = 0; i < 7; ++i) EditOrigin[i] = DescriptorText(start[i]);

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
    platform::ConnectGuarded(BitBtn7, &QPushButton::clicked, this, &QWidget::close);

    ShowPlayerSettings();
}

void TForm1::Wire(QAbstractButton* b, void (TForm1::*handler)()) {
    platform::ConnectGuarded(b, &QAbstractButton::clicked, this, handler);
}

void TForm1::FormCreate() {
    StartDir = StartDirFrom(platform::CurrentDirectory());
    Player.PlayerKind = 1;
    Player.FullScreen = 1;
    InfoDisabled = 0;
}

void TForm1::ShowPlayerSettings() {
    RadioButton1->setChecked(Player.Selected == PlayerOption::MicroDVD);
    RadioButton2->setChecked(Player.Selected == PlayerOption::Mediaplayer);
    RadioButton3->setChecked(Player.Selected == PlayerOption::Other);
    // Nothing ever enables "MicroDVD" or "Other".
    RadioButton1->setEnabled(false);
    RadioButton3->setEnabled(false);
    CheckBox1->setEnabled(Player.CheckBox1.enabled);
    CheckBox1->setChecked(Player.CheckBox1.checked);
    CheckBox2->setEnabled(Player.CheckBox2.enabled);
    CheckBox2->setChecked(Player.CheckBox2.checked);
    Edit6->setEnabled(Player.PathEnabled);
    BitBtn11->setEnabled(Player.PathEnabled);
}

void TForm1::RadioButton1Click() {
    // "MicroDVD" can never be selected.
    ShowPlayerSettings();
}

void TForm1::RadioButton2Click() {
    Player.SelectMediaplayer();
    ShowPlayerSettings();
}

void TForm1::RadioButton3Click() {
    if (Player.Selected != PlayerOption::Other) Player.SelectOther();
    ShowPlayerSettings();
}

void TForm1::CheckBox1Click() {
    Player.FullScreenBoxClicked(Player.CheckBox1, CheckBox1->isChecked());
    ShowPlayerSettings();
}

void TForm1::CheckBox2Click() {
    Player.FullScreenBoxClicked(Player.CheckBox2, CheckBox2->isChecked());
    ShowPlayerSettings();
}

void TForm1::SetEditBytes(int index, std::string bytes) {
    QLineEdit* edits[] = {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7};
    EditOrigin[index] = DescriptorText(std::move(bytes));
    edits[index]->setText(EditOrigin[index].Shown());
}

void TForm1::ShowLine(const EditorDescriptor& d, int line) {
    const TMovieDescriptor& v = d.values;
    switch (line) {
    case 1: SetEditBytes(0, v.Title); break;
    case 2: SetEditBytes(1, v.VideoFile); break;
    case 3: SetEditBytes(2, v.FrontCover); break;
    case 4: SetEditBytes(3, v.BackCover); break;
    case 5: SetEditBytes(4, v.Thumbnail); break;
    case 6: SetEditBytes(5, v.PlayerPath); break;
    case 7: SetEditBytes(6, v.CodecSetup); break;
    case 8: Player.PlayerKind = v.PlayerKind; break;
    case 9: Player.FullScreen = v.FullScreen; break;
    case 10: {
        const bool on = InfoDisabledFromLine(d.InfoDisabledText);
        Form3->CheckBox1->setChecked(on);
        InfoDisabled = on ? 1 : 0;
        break;
    }
    case 11: Form3->SetTextBytes(TForm3::PlayLengthText, v.PlayLength); break;
    case 12: Form3->SetTextBytes(TForm3::LanguageText, v.Language); break;
    case 13: Form3->SetTextBytes(TForm3::BitrateText, v.AudioBitrate); break;
    case 14: Form3->SetTextBytes(TForm3::DirectorText, v.Director); break;
    case 15: {
        auto [number, count] = SplitDiscLine(v.DiscNumber);
        Form3->SetTextBytes(TForm3::DiscNumberText, std::move(number));
        Form3->SetTextBytes(TForm3::DiscCountText, std::move(count));
        break;
    }
    case 16: Form3->SetTextBytes(TForm3::DescriptionText, v.DescriptionFile); break;
    default: break;
    }
}

void TForm1::BitBtn4Click() {
    if (!OpenDialog1.Execute(this)) return;
    OpenNamed(OpenDialog1.FileName);
}

void TForm1::OpenNamed(const QString& fileName) {
    DescriptorPath = fileName;
    FileChosen = 1;
    TextReader file = OpenForReading(LocalName(DescriptorPath));
    EditorDescriptor d;
    ReadEditorDescriptor(file, d, [&](int line) { ShowLine(d, line); });
    Player.ShowOpened();
    ShowPlayerSettings();
    file.Close();
}

void TForm1::BitBtn5Click() {
    if (!SaveDialog1.Execute(this)) return;
    DescriptorPath = SaveDialog1.FileName;
    FileChosen = 1;
    BitBtn3Click();
}

void TForm1::BitBtn3Click() {
    if (FileChosen != 1) {
        BitBtn5Click();
        return;
    }
    QLineEdit* edits[] = {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7};
    std::vector<TextToSave> texts;
    for (int i = 0; i < 7; ++i) texts.push_back({edits[i]->text(), &EditOrigin[i]});
    for (int i = 0; i < TForm3::TextCount; ++i) {
        const auto which = static_cast<TForm3::Text>(i);
        texts.push_back({Form3->CurrentText(which), &Form3->Origin[i]});
    }
    const std::vector<std::string> bytes = BytesForSave(texts);

    TMovieDescriptor d;
    std::string* mainTexts[] = {&d.Title,     &d.VideoFile,  &d.FrontCover, &d.BackCover,
                                &d.Thumbnail, &d.PlayerPath, &d.CodecSetup};
    for (int i = 0; i < 7; ++i) *mainTexts[i] = bytes[i];
    d.PlayerKind = Player.PlayerKind;
    d.FullScreen = Player.FullScreen;
    d.InfoDisabled = InfoDisabled;
    const auto info = [&](TForm3::Text t) { return bytes[7 + t]; };
    d.PlayLength = info(TForm3::PlayLengthText);
    d.Language = info(TForm3::LanguageText);
    d.AudioBitrate = info(TForm3::BitrateText);
    d.Director = info(TForm3::DirectorText);
    d.DiscNumber = JoinDiscLine(info(TForm3::DiscNumberText), info(TForm3::DiscCountText));
    d.DescriptionFile = info(TForm3::DescriptionText);
    // Written beside the file and put in its place: a failure keeps the old one.
    SaveEditorDescriptor(LocalName(DescriptorPath), d);
}

void TForm1::BitBtn6Click() {
    platform::CenterOverOnce(Form2, this);
    Form2->show();
    setEnabled(false);
}

void TForm1::BitBtn12Click() {
    if (Form3->isVisible()) return;
    platform::CenterOverOnce(Form3, this);
    Form3->show();
}

void TForm1::BitBtn2Click() { PickInto(OpenDialog2, Edit2, StartDir, OutsideRule::BelowRoot, this); }
void TForm1::BitBtn8Click() { PickInto(OpenDialog3, Edit3, StartDir, OutsideRule::BelowRoot, this); }
void TForm1::BitBtn9Click() { PickInto(OpenDialog3, Edit4, StartDir, OutsideRule::BelowRoot, this); }
void TForm1::BitBtn10Click() { PickInto(OpenDialog3, Edit5, StartDir, OutsideRule::BelowRoot, this); }
void TForm1::BitBtn11Click() { PickInto(OpenDialog4, Edit6, StartDir, OutsideRule::KeepWhole, this); }
void TForm1::BitBtn1Click() { PickInto(OpenDialog4, Edit7, StartDir, OutsideRule::KeepWhole, this); }

void TForm1::keyPressEvent(QKeyEvent* e) {
    // Enter that no other button took is the default button's click.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && BitBtn3->isEnabled()) {
        BitBtn3->click();
        return;
    }
    QWidget::keyPressEvent(e);
}

void TForm1::closeEvent(QCloseEvent* e) {
    e->accept();
    QCoreApplication::quit();
}

}  // namespace rvt::editor
