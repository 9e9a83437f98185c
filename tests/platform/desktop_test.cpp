/*
 * Checks the platform layer's desktop setup and its service registry. It covers InitDesktop's
 * application name, palette, default font and font substitution; DesignFont's height rules;
 * placement by CenterOverOnce; the Platform() slots and their fatal messages when empty; and the
 * recording fakes for the shell and desktop windows. It also checks X11DesktopWindows with no
 * display and ProcessMessages. Tests that change application-wide state save it first and restore
 * it at the end, so later tests in the process see the defaults.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QScreen>
#include <QWidget>

#include "TestSupport.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "testsupport/Fakes.h"
#include "platform/MediaPlayers.h"
#include "platform/Services.h"
#include "platform/Shell.h"
#include "platform/X11Windows.h"

using namespace rvt::platform;

namespace {

TEST(Desktop, StartUpSetsFontsColoursAndTitle) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    // Palette, font and name are application-wide, so they are saved here and put back at the end.
    const QPalette oldPalette = QApplication::palette();
    const QFont oldFont = QApplication::font();
    const QString oldName = QCoreApplication::applicationName();

    InitDesktop(*app, QStringLiteral("RVTLauncher"));
    EXPECT_EQ(BoxCaption(BoxKind::Exception), "RVTLauncher");
    EXPECT_EQ(QCoreApplication::applicationName(), "RVTLauncher");
    // Either the set title or an empty display name is accepted.
    EXPECT_TRUE(QGuiApplication::applicationDisplayName() == "RVTLauncher" ||
                QGuiApplication::applicationDisplayName().isEmpty());

    struct FontCase {
        QString design;
        QStringList acceptable;
    } fonts[] = {
        {"MS Sans Serif", {"DejaVu Sans", "Liberation Sans"}},
        {"Comic Sans MS", {"Comic Neue"}},
    };
    for (const FontCase& f : fonts) {
        // A negative design height is a pixel size, so -21 gives 21 px. Bold and italic must
        // survive when a substitute family replaces the design font.
        const QFontInfo info(DesignFont(f.design, -21, true, true));
        EXPECT_TRUE(f.acceptable.contains(info.family()))
            << f.design.toStdString() << " -> " << info.family().toStdString();
        EXPECT_EQ(info.pixelSize(), 21);
        EXPECT_TRUE(info.bold());
        EXPECT_TRUE(info.italic());
    }

    const QPalette pal = QApplication::palette();
    EXPECT_EQ(pal.color(QPalette::Button), QColor("#D4D0C8"));
    EXPECT_EQ(pal.color(QPalette::Window), QColor("#D4D0C8"));
    EXPECT_EQ(pal.color(QPalette::Shadow), QColor("#404040"));
    EXPECT_EQ(pal.color(QPalette::WindowText), QColor(Qt::black));
    // InitDesktop also sets the default font to 11 pixels.
    EXPECT_EQ(QApplication::font().pixelSize(), 11);

    // A window title must stay exactly as set: no application name appended.
    QWidget w;
    w.setWindowTitle("Windows Media Player");
    EXPECT_EQ(w.windowTitle(), "Windows Media Player");

    QApplication::setPalette(oldPalette);
    QApplication::setFont(oldFont);
    QCoreApplication::setApplicationName(oldName);
    // An empty title undoes the one InitDesktop set, which BoxCaption reported above.
    SetApplicationTitle(QString());
}

TEST(Desktop, DesignFontHeights) {
    struct Case {
        int height;
        int pixels;
    } cases[] = {{-11, 11}, {-21, 21}, {13, 13}, {0, 1}};
    for (const Case& c : cases) EXPECT_EQ(DesignFont("MS Sans Serif", c.height).pixelSize(), c.pixels) << c.height;
}

TEST(Desktop, CentresOverTheMainWindowOnceAndNeverNegative) {
    QWidget main;
    main.setGeometry(100, 100, 497, 370);
    QWidget over;
    over.resize(200, 100);
    CenterOverOnce(&over, &main);
    const QRect mainFrame = main.frameGeometry();
    // Centred over the main window's frame: if that frame is 497 wide, x is frame.x + (497 - 200)
    // / 2 = frame.x + 148.
    EXPECT_EQ(over.pos(),
              QPoint(mainFrame.x() + (mainFrame.width() - 200) / 2, mainFrame.y() + (mainFrame.height() - 100) / 2));
    over.move(7, 9);
    // Centring happens once per widget, so after a manual move a second call leaves the position
    // alone.
    CenterOverOnce(&over, &main);
    EXPECT_EQ(over.pos(), QPoint(7, 9)) << "later calls keep where it is";

    QWidget big;
    big.resize(2000, 2000);
    // A widget bigger than the main window would get negative coordinates from the centring
    // formula; they must be clamped at zero.
    CenterOverOnce(&big, &main);
    EXPECT_GE(big.pos().x(), 0);
    EXPECT_GE(big.pos().y(), 0);
}

TEST(Services, NothingIsInstalledUntilAskedAndAMissingServiceIsNamed) {
    const Services saved = Platform();
    // With an empty Services every accessor aborts with a message naming the missing service;
    // EXPECT_DEATH checks this in a child process.
    Platform() = Services{};
    EXPECT_DEATH(Platform().Dialogs(), "the dialogs service is not installed");
    EXPECT_DEATH(Platform().Shell(), "the shell service is not installed");
    EXPECT_DEATH(Platform().Windows(), "the desktop windows service is not installed");
    EXPECT_DEATH(Platform().Players(), "the media players service is not installed");
    // Reading the field directly gives null without aborting, so nothing real was filled in on the
    // side.
    EXPECT_EQ(Platform().shell, nullptr) << "nothing real is installed behind a test's back";

    FakeShell shell;
    Platform().shell = &shell;
    EXPECT_EQ(&Platform().Shell(), &shell);
    // After this call each of the four accessors returns a real implementation, and the fake shell
    // is replaced.
    UseRealServices();
    EXPECT_NE(dynamic_cast<QtDialogs*>(&Platform().Dialogs()), nullptr);
    EXPECT_NE(dynamic_cast<RealShell*>(&Platform().Shell()), nullptr);
    EXPECT_NE(dynamic_cast<MprisPlayers*>(&Platform().Players()), nullptr);
    EXPECT_NE(dynamic_cast<X11DesktopWindows*>(&Platform().Windows()), nullptr);
    // The saved registry is restored so later tests keep the services they expect.
    Platform() = saved;
}

TEST(Fakes, ShellAnswersQueuedResultsAndRecordsPaths) {
    FakeShell shell;
    // Queued results answer calls in order; once they are used up, 42 is returned.
    shell.results = {2, 33};
    EXPECT_EQ(shell.ShellOpen("Video\\movie.avi", OpenAs::Document), 2);
    EXPECT_EQ(shell.ShellOpen("", OpenAs::Program), 33);
    EXPECT_EQ(shell.ShellOpen("x", OpenAs::Program), 42);
    EXPECT_EQ(shell.opened, (std::vector<std::string>{"Video\\movie.avi", "", "x"}));
    EXPECT_EQ(shell.openedAs, (std::vector<OpenAs>{OpenAs::Document, OpenAs::Program, OpenAs::Program}));
}

TEST(Fakes, DesktopWindowsRecordTheHandOffInOrder) {
    FakeDesktopWindows w;
    w.windows = {{"Windows Media Player", 77}};
    // Titles must match exactly: a prefix finds no window and gives 0.
    EXPECT_EQ(w.FindWindowByTitle("Windows Media"), 0u);
    const WindowId id = w.FindWindowByTitle("Windows Media Player");
    EXPECT_EQ(id, 77u);
    EXPECT_TRUE(w.SetForegroundWindow(id));
    EXPECT_FALSE(w.SetForegroundWindow(0));
    w.KeybdEvent(77, VK_MENU, false);
    w.KeybdEvent(77, VK_RETURN, true);
    // Six calls are recorded in order: two finds, two foreground requests and two key events.
    // Index 1 is the successful find and index 2 the first foreground request.
    ASSERT_EQ(w.calls.size(), 6u);
    EXPECT_EQ(w.calls[1].title, "Windows Media Player");
    EXPECT_EQ(w.calls[2].window, 77u);
    const auto keys = w.Keys();
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].virtualKey, VK_MENU);
    EXPECT_EQ(keys[0].window, 77u);
    EXPECT_FALSE(keys[0].keyUp);
    EXPECT_TRUE(keys[1].keyUp);
}

TEST(X11WithoutDisplay, ReportsNoWindowAndSendsNothing) {
    // This process runs Qt offscreen; a DISPLAY in the environment changes nothing.
    rvt::test::ScopedEnv display("DISPLAY", ":12345");
    X11DesktopWindows x;
    // With no display connection every query reports nothing, and key events are dropped without
    // failing.
    EXPECT_FALSE(x.Available());
    EXPECT_EQ(x.FindWindowByTitle("Windows Media Player"), 0u);
    EXPECT_FALSE(x.SetForegroundWindow(0x400001));
    EXPECT_NO_FATAL_FAILURE(x.KeybdEvent(0x400001, VK_MENU, false));
    EXPECT_NO_FATAL_FAILURE(x.KeybdEvent(0x400001, VK_MENU, true));
    EXPECT_FALSE(x.WindowManagerRunning());
    EXPECT_TRUE(x.ClientWindows().empty());
    EXPECT_FALSE(x.RequestFullScreen(0x400001));
    EXPECT_FALSE(x.IsFullScreen(0x400001));
}

TEST(ProcessMessages, HandlesWaitingEventsOnce) {
    int fired = 0;
    QObject ctx;
    QMetaObject::invokeMethod(
        &ctx, [&] { ++fired; }, Qt::QueuedConnection);
    ProcessMessages();
    EXPECT_EQ(fired, 1);
}

}  // namespace
