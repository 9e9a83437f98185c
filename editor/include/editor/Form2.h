#pragma once
// The about window: a credit and a contact line over a picture. While it is
// shown the main window is disabled.
#include <QWidget>

class QLabel;
class QToolButton;

namespace rvt::editor {

class TForm1;

class TForm2 : public QWidget {
    Q_OBJECT
public:
    explicit TForm2(TForm1& main);

    QLabel* Image1;
    QLabel* Label2;
    QLabel* Label4;
    QLabel* Label3;
    QToolButton* SpeedButton1;

    void SpeedButton1Click();

private:
    TForm1& main_;
};

}  // namespace rvt::editor
