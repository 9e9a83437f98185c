#pragma once
// The main window: title, thumbnail and the six region buttons.
#include <QWidget>

class QLabel;
class QTimer;

namespace rvt::regionbutton {
class TEzRgnBtn;
}

namespace rvt::launcher {

class TBevel;
class TImage;
class TLauncher;

class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(TLauncher& launcher);
    ~TForm1() override;

    // Centres the window on the desktop the first time, then shows it.
    void ShowMain();
    // True once the main window has been closed (the program ends then).
    bool Closed() const { return closed_; }

    // Creation handler: reads the descriptor, prepares the window, checks the codec.
    void FormCreate();
    void EzRgnBtn1Click();  // covers
    void EzRgnBtn2Click();  // movie information
    void EzRgnBtn3Click();  // install codec
    void EzRgnBtn4Click();  // about
    void EzRgnBtn5Click();  // exit
    void EzRgnBtn6Click();  // play
    void Timer1Timer();     // the full-screen hand-off

    TBevel* Bevel3 = nullptr;
    TBevel* Bevel1 = nullptr;
    TBevel* Bevel5 = nullptr;
    TBevel* Bevel2 = nullptr;
    TImage* Image1 = nullptr;
    TBevel* Bevel4 = nullptr;
    QLabel* Label1 = nullptr;
    TBevel* Bevel6 = nullptr;
    regionbutton::TEzRgnBtn* EzRgnBtn1 = nullptr;
    regionbutton::TEzRgnBtn* EzRgnBtn2 = nullptr;
    regionbutton::TEzRgnBtn* EzRgnBtn3 = nullptr;
    regionbutton::TEzRgnBtn* EzRgnBtn4 = nullptr;
    regionbutton::TEzRgnBtn* EzRgnBtn5 = nullptr;
    regionbutton::TEzRgnBtn* EzRgnBtn6 = nullptr;
    QTimer* Timer1 = nullptr;

signals:
    // The main window was closed: the program ends.
    void MainWindowClosed();
    // Emitted once, from the event loop, after the window's first paint went
    // to the screen: the moment for work that need not delay it.
    void FirstPainted();

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Shell open of the codec installer, with its message on failure.
    void RunCodecSetup();

    TLauncher& launcher_;
    bool closed_ = false;
    bool painted_ = false;
};

}  // namespace rvt::launcher
