#pragma once
// The movie information window: descriptor lines 10 to 16.
#include <QWidget>
#include <array>

#include "editor/DescriptorText.h"
#include "editor/FileDialogs.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace rvt::editor {

class TForm1;

class TForm3 : public QWidget {
    Q_OBJECT
public:
    explicit TForm3(TForm1& main);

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

    // The texts this window hands to the save command, in line order; line 15
    // is two of them, the disc number and the disc count.
    enum Text {
        PlayLengthText,
        LanguageText,
        BitrateText,
        DirectorText,
        DiscNumberText,
        DiscCountText,
        DescriptionText,
        TextCount
    };
    std::array<DescriptorText, TextCount> Origin;
    QString CurrentText(Text t) const;
    // Fills a control from the open command (no change handler runs).
    void SetTextBytes(Text t, std::string bytes);

    void BitBtn2Click();
    void CheckBox1Click();
    void ComboBox1Change();
    void ComboBox3Change();
    void BitBtn1Click();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void DiscCountCheck();
    TForm1& main_;
};

}  // namespace rvt::editor
