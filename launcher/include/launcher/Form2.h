#pragma once
// The covers window: the front or the back cover, one at a time.
#include <QWidget>
#include <string>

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
    // A click's load of a cover: only when the file is there at the moment.
    void ShowCover(const std::string& storedPath);

    const TMovieDescriptor& movieDescriptor_;
};

}  // namespace rvt::launcher
