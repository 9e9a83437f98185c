#pragma once
// The main window: title, thumbnail and the six region buttons.
#include <QWidget>

#include "descriptor/MovieDescriptor.h"
#include "launcher/FullScreenHandOff.h"
#include "launcher/LauncherLogic.h"
#include "platform/Services.h"

class QLabel;
class QTimer;

namespace rvt::regionbutton {
class TEzRgnBtn;
}

namespace rvt::launcher {

class TBevel;
class TImage;

class TForm1 : public QWidget {
    Q_OBJECT
public:
    // Reads the descriptor into `movieDescriptor` (FormCreate); the
    // record lives as long as the window.
    TForm1(TMovieDescriptor& movieDescriptor, const platform::Services& services, const LauncherOptions& options);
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
    // What the user asked for; the launcher shows the window.
    void CoversClicked();
    void MovieInformationClicked();
    void AboutClicked();
    // The main window was closed: the program ends.
    void MainWindowClosed();
    // With FullScreen 1, after the designed hand-off: every window of the
    // launcher goes before the player is asked to go full screen.
    void HandingOverToPlayer();
    // Emitted once, from the event loop, after the window's first paint went
    // to the screen: the moment for work that need not delay it.
    void FirstPainted();

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Shell open of the codec installer, with its message on failure.
    void RunCodecSetup();
    // With FullScreen 1: the launcher's windows go, and the player showing
    // the movie is asked to go full screen.
    void HandOffFullScreen();
    // Play's open of click `click` failed after the shell had reported
    // success: shown as a failed open is.
    void PlayFailedLate(int click, const QString& message);

    TMovieDescriptor& movieDescriptor_;
    platform::Services services_;
    HandOffLimits fullScreenLimits_;
    HandOffClock fullScreenClock_;
    PlayRecord playRecord_;
    int playClicks_ = 0;
    int timerArmedBy_ = 0;  // the Play click that armed Timer1
    bool closed_ = false;
    bool painted_ = false;
};

}  // namespace rvt::launcher
