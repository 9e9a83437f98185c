#pragma once
// The movie information window: descriptor lines 10 to 16.
#include <QWidget>
#include <vector>

#include "editor/Controls.h"
#include "editor/EditorDocument.h"
#include "editor/FileDialogs.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace rvt::editor {

class TForm3 : public QWidget, public DocumentView {
    Q_OBJECT
public:
    explicit TForm3(EditorDocument& document);
    ~TForm3() override;

    EditorDocument& Document;

    QLabel* Image1;
    QFrame* Bevel1;
    QFrame* Bevel2;
    QLabel* Label8;
    QLabel* Label1;
    QLineEdit* Edit1;
    QLabel* Label2;
    QLineEdit* Edit2;
    QLabel* Label3;
    QComboBox* ComboBox2;
    QLabel* Label4;
    QLineEdit* Edit3;
    QLabel* Label5;
    QComboBox* ComboBox1;
    QLabel* Label7;
    QComboBox* ComboBox3;
    QLabel* Label6;
    QLineEdit* Edit4;
    QPushButton* BitBtn1;
    QCheckBox* CheckBox1;
    QPushButton* BitBtn2;

    TFileDialog OpenDialog1;

    // The descriptor lines this window shows, in line order. Line 10 is the
    // "Disable informations" box, which follows Document.InfoDisabled.
    std::vector<TextControl> Texts;

    // The document's side.
    void ShowLine(int line) override;
    void StoreTexts() override;

    void BitBtn2Click();
    void CheckBox1Click();
    void ComboBox1Change();
    void ComboBox3Change();
    void BitBtn1Click();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void DiscCountCheck();
};

}  // namespace rvt::editor
