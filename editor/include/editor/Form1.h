#pragma once
// The editor's main window: every descriptor item except the movie
// information, the player settings, and the file commands.
#include <QWidget>
#include <string>
#include <vector>

#include "editor/Controls.h"
#include "editor/EditorDocument.h"
#include "editor/FileDialogs.h"
#include "editor/PlayerSettings.h"

class QAbstractButton;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace rvt::editor {

class TForm2;
class TForm3;

class TForm1 : public QWidget, public DocumentView {
    Q_OBJECT
public:
    explicit TForm1(EditorDocument& document);
    ~TForm1() override;

    EditorDocument& Document;

    // The other two windows; set by the program entry once they exist.
    TForm2* Form2 = nullptr;
    TForm3* Form3 = nullptr;

    QWidget* ToolBar1;
    QWidget* ToolButton1;
    QWidget* ToolButton2;
    QWidget* ToolButton3;
    QPushButton* BitBtn4;
    QPushButton* BitBtn5;
    QPushButton* BitBtn6;
    QLabel* Image1;
    QFrame* Bevel1;
    QGroupBox* GroupBox1;
    QLabel* Label6;
    QLineEdit* Edit1;
    QPushButton* BitBtn12;
    QLabel* Label1;
    QLineEdit* Edit2;
    QPushButton* BitBtn2;
    QGroupBox* GroupBox2;
    QLabel* Label3;
    QLineEdit* Edit3;
    QPushButton* BitBtn8;
    QLabel* Label4;
    QLineEdit* Edit4;
    QPushButton* BitBtn9;
    QLabel* Label5;
    QLineEdit* Edit5;
    QPushButton* BitBtn10;
    QGroupBox* GroupBox3;
    QFrame* Bevel2;
    QRadioButton* RadioButton1;
    QCheckBox* CheckBox1;
    QFrame* Bevel3;
    QRadioButton* RadioButton2;
    QCheckBox* CheckBox2;
    QFrame* Bevel4;
    QRadioButton* RadioButton3;
    QLabel* Label7;
    QLineEdit* Edit6;
    QPushButton* BitBtn11;
    QGroupBox* GroupBox4;
    QLineEdit* Edit7;
    QPushButton* BitBtn1;
    QPushButton* BitBtn3;
    QPushButton* BitBtn7;

    TFileDialog SaveDialog1;
    TFileDialog OpenDialog1;
    TFileDialog OpenDialog2;
    TFileDialog OpenDialog3;
    TFileDialog OpenDialog4;

    // The descriptor lines this window shows, in line order.
    std::vector<TextControl> Texts;

    // Handlers; the controls call them through the platform guard.
    void FormCreate();
    void BitBtn4Click();
    // The Open command after its dialog returned `fileName`.
    void OpenNamed(const QString& fileName);
    void BitBtn5Click();
    void BitBtn3Click();
    void BitBtn6Click();
    void BitBtn12Click();
    void BitBtn2Click();
    void BitBtn8Click();
    void BitBtn9Click();
    void BitBtn10Click();
    void BitBtn11Click();
    void BitBtn1Click();
    void RadioButton1Click();
    void RadioButton2Click();
    void RadioButton3Click();
    void CheckBox1Click();
    void CheckBox2Click();

    // The document's side.
    void ShowLine(int line) override;
    void ShowPlayerSettings() override;  // Document.Player on the option controls
    void StoreTexts() override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void BuildControls();
    void Wire(QAbstractButton* b, void (TForm1::*handler)());
};

}  // namespace rvt::editor
