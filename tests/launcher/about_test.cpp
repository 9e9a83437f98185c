// The about window.
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>

#include "Support.h"
#include "launcher/Controls.h"
#include "launcher/Form1.h"
#include "launcher/Form3.h"
#include "launcher/Form4.h"
#include "regionbutton/EzRgnBtn.h"

using namespace rvt::launcher;
using namespace rvt::launcher::test;

namespace {

class About : public ::testing::Test {
protected:
    DiscFixture f;
    // The launcher is declared after the fixture, so it is destroyed first, while the fake
    // services, the disc folder and the Wine prefix that the fixture holds are still in place.
    std::unique_ptr<TLauncher> launcher;
    // Every test starts from a disc with the codec installed and the full sixteen-line descriptor.
    // The ASSERT stops the test here if the main window is never exposed, so later steps never act
    // on a window that is not on screen.
    void SetUp() override {
        f.InstallCodec();
        f.WriteDescriptor(SixteenLines());
        launcher = f.Start();
        launcher->Form1->ShowMain();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(launcher->Form1));
    }
    // Closes both windows, because a test may leave the about window either open or closed.
    void TearDown() override {
        launcher->Form3->close();
        launcher->Form1->close();
    }
};

// Click() opens the about window directly. The mouse clicks after it then show that the disabled
// main window ignores input: nothing is opened in the fake shell, Timer1 stays off and the main
// window stays open. After Close, the same click on button 6 opens exactly one thing.
TEST_F(About, OpeningDisablesTheMainWindowUntilClose) {
    TForm1& main = *launcher->Form1;
    TForm3& about = *launcher->Form3;
    main.EzRgnBtn4->Click();
    EXPECT_TRUE(about.isVisible());
    EXPECT_FALSE(main.isEnabled());

    // No button of the main window reacts to the mouse now.
    QTest::mouseClick(main.EzRgnBtn6, Qt::LeftButton, Qt::NoModifier, QPoint(55, 60));
    QTest::mouseClick(main.EzRgnBtn5, Qt::LeftButton, Qt::NoModifier, QPoint(55, 20));
    EXPECT_TRUE(f.fake.shell.opened.empty());
    EXPECT_FALSE(main.Timer1->isActive());
    EXPECT_FALSE(main.Closed());

    about.SpeedButton2->click();
    EXPECT_TRUE(main.isEnabled());
    EXPECT_FALSE(about.isVisible());
    // After Close the main window reacts again.
    QTest::mouseClick(main.EzRgnBtn6, Qt::LeftButton, Qt::NoModifier, QPoint(55, 60));
    EXPECT_EQ(f.fake.shell.opened.size(), 1u);
    // Timer1 is stopped here so it cannot fire during TearDown.
    main.Timer1->stop();
}

// Records whether the main window was enabled when the about window hid.
class HideProbe : public QObject {
public:
    // Watches the about window as an event filter and samples the main window's state at the
    // moment a Hide event arrives.
    explicit HideProbe(QWidget* main) : main_(main) {}
    int hides = 0;
    bool mainEnabledAtHide = false;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Hide) {
            ++hides;
            mainEnabledAtHide = main_->isEnabled();
        }
        // Returning false lets the Hide event carry on to the about window, so the probe only
        // observes.
        return false;
    }

private:
    QWidget* main_;
};

// Each way of closing must produce exactly one Hide, and the main window must already be enabled
// when that Hide arrives. This means re-enabling comes before hiding, not after it.
TEST_F(About, AnyWayOfClosingEnablesTheMainWindowFirst) {
    TForm1& main = *launcher->Form1;
    TForm3& about = *launcher->Form3;
    // The Close button; a close request from the window manager (Alt+F4 and
    // the like reach the window as this); and close() from code.
    const std::vector<std::pair<const char*, std::function<void()>>> ways = {
        {"Close button", [&] { QTest::mouseClick(about.SpeedButton2, Qt::LeftButton); }},
        {"window manager", [&] { about.windowHandle()->close(); }},
        {"close()", [&] { about.close(); }}};
    for (const auto& [name, closeIt] : ways) {
        main.EzRgnBtn4Click();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
        ASSERT_FALSE(main.isEnabled());
        // The probe lives only for one iteration and is removed before it is destroyed, so the
        // filter never points at a dead object.
        HideProbe probe(&main);
        about.installEventFilter(&probe);
        closeIt();
        about.removeEventFilter(&probe);
        EXPECT_EQ(probe.hides, 1) << name;
        EXPECT_TRUE(probe.mainEnabledAtHide) << name;
        EXPECT_TRUE(main.isEnabled()) << name;
        EXPECT_FALSE(about.isVisible()) << name;
    }
}

// The first opening puts the about window's frame centre within one pixel of the main window's
// frame centre; the one pixel allows for integer rounding of the centres. After the main window
// moves by (50, 30), reopening keeps the first position instead of centring again.
TEST_F(About, CentredOverTheMainWindowOnlyTheFirstTime) {
    TForm1& main = *launcher->Form1;
    TForm3& about = *launcher->Form3;
    main.EzRgnBtn4Click();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    const QPoint first = about.pos();
    EXPECT_LE(std::abs(about.frameGeometry().center().x() - main.frameGeometry().center().x()), 1);
    EXPECT_LE(std::abs(about.frameGeometry().center().y() - main.frameGeometry().center().y()), 1);
    about.SpeedButton2Click();
    main.move(main.pos() + QPoint(50, 30));
    main.EzRgnBtn4Click();
    EXPECT_EQ(about.pos(), first);
}

// Only the main window is disabled by the about window: a secondary window opened by button 2
// stays enabled, and its own button still hides it.
TEST_F(About, OpenSecondaryWindowsStayUsable) {
    TForm1& main = *launcher->Form1;
    main.EzRgnBtn2Click();
    main.EzRgnBtn4Click();
    EXPECT_TRUE(launcher->Form4->isEnabled());
    launcher->Form4->SpeedButton1->click();
    EXPECT_FALSE(launcher->Form4->isVisible());
}

// The picture is 295x218 against a window of 293x217 and is not stretched, so it is drawn unscaled
// and its last two columns and last row fall outside the window.
TEST_F(About, WindowAsDesigned) {
    TForm3& about = *launcher->Form3;
    EXPECT_EQ(about.size(), QSize(293, 217));
    EXPECT_TRUE(about.windowFlags().testFlag(Qt::FramelessWindowHint));
    const QImage& picture = about.Image1->Picture();
    EXPECT_EQ(picture.size(), QSize(295, 218));
    EXPECT_FALSE(about.Image1->Stretch());
    EXPECT_EQ(about.Label5->text(), QStringLiteral("If you have any questions:"));
    EXPECT_EQ(about.Label5->geometry(), QRect(8, 104, 156, 16));
    EXPECT_EQ(about.Label5->palette().color(QPalette::WindowText), QColor(0xFF, 0xFF, 0));
    EXPECT_TRUE(about.Label6->text().startsWith(QStringLiteral("mail to :")));
    EXPECT_TRUE(about.Label6->text().endsWith(QStringLiteral("@example.org")));
    EXPECT_EQ(about.Label6->palette().color(QPalette::WindowText), QColor(0, 0xFF, 0));
    // The whole address fits its label.
    EXPECT_LE(about.Label6->fontMetrics().horizontalAdvance(about.Label6->text()), about.Label6->width());
    EXPECT_EQ(about.SpeedButton2->geometry(), QRect(88, 168, 105, 41));
    EXPECT_EQ(about.SpeedButton2->focusPolicy(), Qt::TabFocus) << "Tab reaches it, a click does not focus it";
    EXPECT_EQ(about.SpeedButton2->TextColor(), QColor(0xFF, 0, 0));

    // Flat: the picture shows through the button, which draws a frame only
    // while the pointer is over it.
    launcher->Form1->EzRgnBtn4Click();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    EXPECT_FALSE(about.SpeedButton2->FrameShown());
    // Pixel (90, 170) lies inside the Close button's rectangle (88, 168, 105, 41). Matching the
    // picture there shows that the button paints nothing over the picture while its frame is
    // hidden.
    const QImage shot = about.grab().toImage();
    EXPECT_EQ(shot.pixel(90, 170), picture.pixel(90, 170));
    // Enter and Leave are sent directly to the button, so the test needs no real pointer movement.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(about.SpeedButton2, &enter);
    EXPECT_TRUE(about.SpeedButton2->FrameShown());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(about.SpeedButton2, &leave);
    EXPECT_FALSE(about.SpeedButton2->FrameShown());
}

}  // namespace
