// The launcher from the keyboard alone, and what screen readers see of it.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include "Support.h"
#include "launcher/Controls.h"
#include "launcher/Form1.h"
#include "launcher/Form2.h"
#include "launcher/Form3.h"
#include "launcher/Form4.h"
#include "regionbutton/EzRgnBtn.h"

using namespace rvt::launcher;
using namespace rvt::launcher::test;
using rvt::regionbutton::TEzRgnBtn;

namespace {

// Two colours far apart, so sampling the centre of the covers picture tells which image is
// showing. The front colour goes into front.jpg and thumb.jpg and the back colour into back.gif.
// Checks use Near rather than equality because JPEG is lossy.
const QColor kFront(220, 40, 40);
const QColor kBack(40, 40, 220);

// Each test calls Start itself instead of relying on SetUp, so it can change the descriptor lines
// first. TearDown therefore has to cope with a test that never started the launcher.
class Keys : public ::testing::Test {
protected:
    DiscFixture f;
    std::unique_ptr<TLauncher> launcher;

    // The codec, descriptor and the three pictures are written before f.Start, so they are on the
    // disc when the launcher starts. The helper then waits until the main window is active,
    // because Key sends each stroke to QApplication::focusWidget.
    void Start(std::vector<std::string> lines = SixteenLines()) {
        f.InstallCodec();
        f.WriteDescriptor(lines);
        f.Write("Covers/front.jpg", PictureBytes(kFront, "jpg"));
        f.Write("Covers/back.gif", PictureBytes(kBack, "gif"));
        f.Write("thumb.jpg", PictureBytes(kFront, "jpg"));
        launcher = f.Start();
        Main().ShowMain();
        Main().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Main()));
    }
    // Timer1 runs after Play is pressed, so it is stopped first and does not fire while the
    // windows close. The secondary forms close before the main one. main.cpp turns off
    // quit-on-last-window-closed, so closing every window does not end the test run.
    void TearDown() override {
        if (!launcher) return;
        launcher->Form1->Timer1->stop();
        for (QWidget* w : {static_cast<QWidget*>(launcher->Form4), static_cast<QWidget*>(launcher->Form3),
                           static_cast<QWidget*>(launcher->Form2), static_cast<QWidget*>(launcher->Form1)})
            w->close();
    }
    // Dereferences launcher, so it is valid only after Start has assigned it.
    TForm1& Main() { return *launcher->Form1; }

    // A key stroke as the focused widget of the active window receives it.
    static void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // The stroke goes to whatever widget holds the focus, not to a fixed widget, so the test
        // sees focus move exactly as a real key press would move it.
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr) << "nothing has the focus";
        QTest::keyClick(target, static_cast<Qt::Key>(key), mods);
    }
    // Returns false when the window does not become active within qWaitForWindowActive's timeout.
    static bool Active(QWidget* w) {
        w->activateWindow();
        return QTest::qWaitForWindowActive(w);
    }
};

// The focus starts on Play (EzRgnBtn6). Tab leaves Play for EzRgnBtn1 and walks to EzRgnBtn6, so
// six Tabs bring the focus back to Play.
TEST_F(Keys, PlayHasTheFocusAndTabGoesRoundInTheFixedOrder) {
    Start();
    TForm1& m = Main();
    ASSERT_EQ(QApplication::focusWidget(), m.EzRgnBtn6);
    // The window looks as designed until the keyboard is used.
    EXPECT_FALSE(m.EzRgnBtn6->FocusShown());

    const std::vector<TEzRgnBtn*> order = {m.EzRgnBtn1, m.EzRgnBtn2, m.EzRgnBtn3,
                                           m.EzRgnBtn4, m.EzRgnBtn5, m.EzRgnBtn6};
    for (TEzRgnBtn* expected : order) {
        Key(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), expected) << expected->accessibleName().toStdString();
        EXPECT_TRUE(expected->FocusShown());
    }
    // After the six Tabs the focus is on EzRgnBtn6, which is rbegin(), so the reverse walk starts
    // one further on. Five Backtabs step EzRgnBtn5, 4, 3, 2 and 1, leaving the focus on Covers.
    for (auto it = order.rbegin() + 1; it != order.rend(); ++it) {
        Key(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), *it) << (*it)->accessibleName().toStdString();
    }
    // Covers now; the arrows go the same way round.
    Key(Qt::Key_Up);
    // Up from Covers wraps back to Play, the same way Backtab does.
    EXPECT_EQ(QApplication::focusWidget(), m.EzRgnBtn6);
    Key(Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), m.EzRgnBtn1);
    Key(Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), m.EzRgnBtn2);
    Key(Qt::Key_Left);
    EXPECT_EQ(QApplication::focusWidget(), m.EzRgnBtn1);
    // Moving the focus, with Tab or the arrows, never activated a button.
    EXPECT_TRUE(f.fake.shell.opened.empty());
}

TEST_F(Keys, ReturnOnPlayPlaysAndADisabledButtonDoesNothing) {
    auto lines = SixteenLines();
    lines[9] = "1";  // no movie information
    Start(lines);
    TForm1& m = Main();
    ASSERT_FALSE(m.EzRgnBtn2->Enabled());
    Key(Qt::Key_Return);
    ASSERT_EQ(f.fake.shell.opened.size(), 1u);
    EXPECT_EQ(f.fake.shell.opened[0], "Video\\movie.avi");
    // Playing starts Timer1. It is stopped here so it cannot fire during the keys that follow.
    EXPECT_TRUE(m.Timer1->isActive());
    m.Timer1->stop();

    Key(Qt::Key_Tab);
    Key(Qt::Key_Tab);
    // Play, then Covers, then Movie info: a button whose Enabled() is false still takes the focus
    // by Tab.
    ASSERT_EQ(QApplication::focusWidget(), m.EzRgnBtn2);
    Key(Qt::Key_Return);
    Key(Qt::Key_Space);
    // Neither Return nor Space opens the information window from the disabled button.
    EXPECT_FALSE(launcher->Form4->isVisible());
}

// One Tab moves from Play to Covers, and Space activates it like a click.
TEST_F(Keys, CoversWindowWorksWithTabReturnAndEscape) {
    Start();
    Key(Qt::Key_Tab);
    Key(Qt::Key_Space);  // Covers
    TForm2& covers = *launcher->Form2;
    ASSERT_TRUE(covers.isVisible());
    ASSERT_TRUE(Active(&covers));
    EXPECT_EQ(QApplication::focusWidget(), covers.BitBtn1);
    Key(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), covers.BitBtn2);
    // Return on BitBtn2 shows the back cover. Keypad Enter on BitBtn1 brings the front back, so
    // both Enter keys activate a button.
    Key(Qt::Key_Return);
    EXPECT_TRUE(Near(CentreColor(covers.Image1->Picture()), kBack));
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    Key(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(Near(CentreColor(covers.Image1->Picture()), kFront));
    Key(Qt::Key_Escape);
    EXPECT_FALSE(covers.isVisible());
    EXPECT_TRUE(Main().isVisible());

    // Close by Tab and Return does the same.
    Main().EzRgnBtn1Click();
    ASSERT_TRUE(Active(&covers));
    Key(Qt::Key_Tab);
    Key(Qt::Key_Tab);
    // After reopening, the focus starts on BitBtn1 again, so two Tabs reach BitBtn3, which closes
    // the window.
    ASSERT_EQ(QApplication::focusWidget(), covers.BitBtn3);
    Key(Qt::Key_Return);
    EXPECT_FALSE(covers.isVisible());
}

// Each pass sets the focus on About with a Tab reason and opens it by Return. The main window is
// disabled while About is open. It is enabled again, with its focus back on About, after either
// key closes the dialog. SCOPED_TRACE prints the key code on failure.
TEST_F(Keys, AboutWindowClosesWithReturnOrEscapeAndEnablesTheMainWindow) {
    Start();
    TForm3& about = *launcher->Form3;
    for (int closeKey : {Qt::Key_Return, Qt::Key_Escape}) {
        SCOPED_TRACE(closeKey);
        Main().EzRgnBtn4->setFocus(Qt::TabFocusReason);
        Key(Qt::Key_Return);
        ASSERT_TRUE(about.isVisible());
        ASSERT_FALSE(Main().isEnabled());
        ASSERT_TRUE(QTest::qWaitForWindowActive(&about));
        ASSERT_EQ(QApplication::focusWidget(), about.SpeedButton2);
        // Opened by the mouse it would show nothing; Tab shows where it is.
        EXPECT_FALSE(about.SpeedButton2->FocusShown());
        Key(Qt::Key_Tab);
        EXPECT_TRUE(about.SpeedButton2->FocusShown());
        Key(closeKey);
        EXPECT_FALSE(about.isVisible());
        EXPECT_TRUE(Main().isEnabled());
        ASSERT_TRUE(Active(&Main()));
        EXPECT_EQ(QApplication::focusWidget(), Main().EzRgnBtn4);
    }
}

// info.txt is written after the launcher has started and still appears in the window, so the
// description is read at the click.
TEST_F(Keys, MovieInformationScrollsWithTheKeysAndEscapeCloses) {
    Start();
    std::string text;
    for (int i = 1; i <= 200; ++i) text += "Line " + std::to_string(i) + "\r\n";
    f.Write("info.txt", text);
    Key(Qt::Key_Tab);
    Key(Qt::Key_Tab);
    Key(Qt::Key_Return);  // Movie info
    TForm4& info = *launcher->Form4;
    ASSERT_TRUE(info.isVisible());
    ASSERT_TRUE(Active(&info));
    // The text box, not Close, receives the focus, so the navigation keys scroll the description
    // at once.
    ASSERT_EQ(QApplication::focusWidget(), info.RichEdit1);
    QScrollBar* bar = info.RichEdit1->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    Key(Qt::Key_Down);
    EXPECT_GT(bar->value(), 0);
    Key(Qt::Key_End);
    EXPECT_EQ(bar->value(), bar->maximum());
    Key(Qt::Key_PageUp);
    EXPECT_LT(bar->value(), bar->maximum());
    Key(Qt::Key_Escape);
    EXPECT_FALSE(info.isVisible());

    // Tab reaches Close, and Return closes too.
    Main().EzRgnBtn2Click();
    ASSERT_TRUE(Active(&info));
    Key(Qt::Key_Tab);
    // Reopening puts the focus back on the text box, so one Tab reaches Close.
    ASSERT_EQ(QApplication::focusWidget(), info.SpeedButton1);
    Key(Qt::Key_Return);
    EXPECT_FALSE(info.isVisible());
}

TEST_F(Keys, ScreenReadersCanNameEveryButtonTheTitleAndTheThumbnail) {
    Start();
    TForm1& m = Main();
    // Each button with the accessible name a screen reader should announce. Every one must be a
    // direct child of the main window's interface.
    const std::pair<TEzRgnBtn*, const char*> names[] = {{m.EzRgnBtn6, "Play"},       {m.EzRgnBtn1, "Covers"},
                                                        {m.EzRgnBtn2, "Movie info"}, {m.EzRgnBtn3, "Install codec"},
                                                        {m.EzRgnBtn4, "About"},      {m.EzRgnBtn5, "Exit"}};
    for (const auto& [button, name] : names) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->role(), QAccessible::Button);
        EXPECT_EQ(a->text(QAccessible::Name), QString::fromLatin1(name));
        EXPECT_EQ(a->parent(), QAccessible::queryAccessibleInterface(&m)) << name;
    }
    // The title label reads out the movie title taken from the descriptor.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(m.Label1)->text(QAccessible::Name), QStringLiteral("Test Movie"));
    QAccessibleInterface* thumb = QAccessible::queryAccessibleInterface(m.Image1);
    EXPECT_EQ(thumb->role(), QAccessible::Graphic);
    EXPECT_EQ(thumb->text(QAccessible::Name), QStringLiteral("Thumbnail"));

    // The press action plays, as a click does.
    QAccessibleInterface* play = QAccessible::queryAccessibleInterface(m.EzRgnBtn6);
    play->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // Polled with WaitFor rather than checked at once, so the test passes whether the action runs
    // immediately or from the event loop.
    ASSERT_TRUE(WaitFor([&] { return !f.fake.shell.opened.empty(); }));
    EXPECT_EQ(f.fake.shell.opened[0], "Video\\movie.avi");
}

}  // namespace
