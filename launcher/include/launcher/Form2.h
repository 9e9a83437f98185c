#pragma once
// The covers window: the front or the back cover, one at a time.
#include <QWidget>

class QPushButton;

namespace rvt::launcher {

class TBevel;
class TImage;
class TLauncher;

class TForm2 : public QWidget {
    Q_OBJECT
public:
    explicit TForm2(TLauncher& launcher);

    void FormCreate();
    void BitBtn1Click();  // front cover
    void BitBtn2Click();  // back cover
    void BitBtn3Click();  // close

    TBevel* Bevel1 = nullptr;
    TImage* Image1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn3 = nullptr;

private:
    TLauncher& launcher_;
};

}  // namespace rvt::launcher
