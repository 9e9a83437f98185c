#pragma once
// The about window: a credit and a contact line over a picture. While it is
// shown the main window is disabled.
#include <QWidget>

class QLabel;
class QToolButton;

namespace rvt::editor {

class TForm2 : public QWidget {
    Q_OBJECT
public:
    TForm2();

    QLabel* Image1;
    QLabel* Label2;
    QLabel* Label4;
    QLabel* Label3;
    QToolButton* SpeedButton1;

    void SpeedButton1Click();

signals:
    // The window was closed: by "Close", or by the window manager (Alt+F4
    // reaches a window without a frame too). The main window is enabled again.
    void Closed();

protected:
    void closeEvent(QCloseEvent* e) override;
};

}  // namespace rvt::editor
