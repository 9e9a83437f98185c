#pragma once
// The movie information window: the descriptor's details and the lines of the
// movie description file.
#include <QWidget>
#include <cstddef>

#include "descriptor/MovieDescriptor.h"

class QLabel;
class QPlainTextEdit;

namespace rvt::launcher {

class TBevel;
class TEditBox;
class TFlatSpeedButton;

class TForm4 : public QWidget {
    Q_OBJECT
public:
    // `descriptionCapacity`: how much description text the box takes.
    explicit TForm4(std::size_t descriptionCapacity);

    // Rebuilds the contents from `d`: the title, the five fields, then the
    // description lines. A description that cannot be read raises its error
    // after the lines read before it are in the box.
    void Fill(const TMovieDescriptor& d);
    void SpeedButton1Click();

    // The description box, built on first need. Building a text editor is
    // the costliest step of the whole start-up, so the launcher does it once
    // its main window is on the screen rather than before.
    QPlainTextEdit* DescriptionBox();

    TBevel* Bevel1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    TFlatSpeedButton* SpeedButton1 = nullptr;
    TBevel* Bevel2 = nullptr;
    QLabel* Label7 = nullptr;
    TEditBox* Edit1 = nullptr;
    TEditBox* Edit2 = nullptr;
    TEditBox* Edit3 = nullptr;
    TEditBox* Edit4 = nullptr;
    TEditBox* Edit5 = nullptr;
    QPlainTextEdit* RichEdit1 = nullptr;  // null until DescriptionBox() built it

protected:
    // Escape closes as Close does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::size_t descriptionCapacity_;
};

}  // namespace rvt::launcher
