#pragma once
// The covers window: the front or the back cover, one at a time.
#include <QWidget>

#include "descriptor/MovieDescriptor.h"

class QPushButton;

namespace rvt::launcher {

class TBevel;
class TImage;

class TForm2 : public QWidget {
    Q_OBJECT
public:
    // Shows the covers `movieDescriptor` names; the record lives as long as
    // the window.
    explicit TForm2(const TMovieDescriptor& movieDescriptor);

    void FormCreate();
    void BitBtn1Click();  // front cover
    void BitBtn2Click();  // back cover
    void BitBtn3Click();  // close

    TBevel* Bevel1 = nullptr;
    TImage* Image1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn3 = nullptr;

protected:
    // Return clicks the focused button; Escape closes as Close does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    const TMovieDescriptor& movieDescriptor_;
};

}  // namespace rvt::launcher
