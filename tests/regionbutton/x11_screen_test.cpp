// The region buttons on a real X server (our own Xvfb): what the screen shows
// through the shape, and the pointer as the server delivers it.
#include <QApplication>
#include <QKeyEvent>
#include <QPalette>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "launcher/ButtonArt.h"
#include "regionbutton/EzRgnBtn.h"

using namespace rvt::regionbutton;
using namespace rvt::launcher;

namespace {

// The form's background colour. Mismatches expects it wherever a button's picture is cut away.
constexpr QRgb kFormBlue = 0xff00007d;

// One button on the form: which art it shows, and its top-left corner in form coordinates.
struct Placed {
    TButtonArt art;
    QPoint pos;
};
// The launcher's form places its buttons so.
const Placed kButtons[] = {{TButtonArt::Covers, {14, 56}},        {TButtonArt::MovieInfo, {14, 128}},
                           {TButtonArt::InstallCodec, {14, 210}}, {TButtonArt::About, {14, 256}},
                           {TButtonArt::Exit, {14, 302}},         {TButtonArt::Play, {374, 112}}};

// Each test gets a fresh frameless 497x370 blue form carrying the six launcher buttons, shown at
// the screen origin.
class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        form.setWindowFlag(Qt::FramelessWindowHint);
        form.setFixedSize(497, 370);
        QPalette pal = form.palette();
        pal.setColor(QPalette::Window, QColor::fromRgb(kFormBlue));
        form.setPalette(pal);
        // Without auto-fill, the palette's Window colour would not be painted, and cut-away pixels
        // would not show kFormBlue.
        form.setAutoFillBackground(true);
        for (const Placed& p : kButtons) {
            auto* b = new TEzRgnBtn(&form);
            b->setGeometry(QRect(p.pos, ButtonArtSize(p.art)));
            // Each state gets its 1x art plus the drawing made for scale 2.
            b->SetPicIdle(TPicture(LoadButtonArt(p.art, false), {LoadButtonArt(p.art, false, 2)}));
            b->SetPicUp(TPicture(LoadButtonArt(p.art, true), {LoadButtonArt(p.art, true, 2)}));
            b->SetPaintMode(pmCrop);
            buttons.push_back(b);
        }
        form.move(0, 0);
        form.show();
        // The short wait after exposure lets the buttons finish painting before any test grabs the
        // screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        QTest::qWait(50);
    }

    QImage Screen() {
        // Window id 0 grabs the whole root window. Converting to RGB32 lets pixels be compared in
        // one format.
        return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    }

    // Every device pixel of the button: the form's blue where the 1x picture
    // is cut away, elsewhere exactly the drawing made for the screen's scale
    // (so no key colour and nothing smoothed at the edges).
    int Mismatches(const QImage& screen, const TEzRgnBtn* b, TButtonArt art, bool hover) {
        // The drawing is chosen for the screen's scale, but the cut is always read from the 1x
        // art. At scale 2, device pixel (5,7) looks up shape pixel (2,3).
        const int scale = qRound(b->devicePixelRatioF());
        const QImage shape = LoadButtonArt(art, false);
        const QImage drawing = LoadButtonArt(art, hover, scale);
        // A missing drawing for this scale returns -1, so an expectation of 0 fails instead of
        // passing trivially.
        if (drawing.isNull()) return -1;
        int bad = 0;
        // The global logical position times the scale gives the button's corner in device pixels
        // on the grab.
        const QPoint origin = b->mapToGlobal(QPoint(0, 0)) * scale;
        for (int y = 0; y < drawing.height(); ++y)
            for (int x = 0; x < drawing.width(); ++x) {
                // Alpha is forced to 0xff on both sides, so only the 24-bit colour decides the
                // cut.
                const bool cut = (shape.pixel(x / scale, y / scale) | 0xff000000u) == kButtonKeyColour;
                const QRgb expected = cut ? kFormBlue : drawing.pixel(x, y) | 0xff000000u;
                if ((screen.pixel(origin + QPoint(x, y)) | 0xff000000u) != expected) ++bad;
            }
        return bad;
    }

    // Runs xdotool and waits up to 5 s. It succeeds only on a normal exit with code 0. Input
    // therefore arrives through the X server, not as synthesised Qt events.
    bool Xdotool(const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral("xdotool"), args);
        return p.waitForFinished(5000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    QString Global(const TEzRgnBtn* b, QPoint p) {
        const QPoint g = b->mapToGlobal(p);
        return QStringLiteral("%1 %2").arg(g.x()).arg(g.y());
    }
    // Moves the real pointer to p, given in the button's own coordinates.
    bool PointerTo(const TEzRgnBtn* b, QPoint p) {
        const QPoint g = b->mapToGlobal(p);
        return Xdotool({QStringLiteral("mousemove"), QString::number(g.x()), QString::number(g.y())});
    }

    // The form owns the buttons as children. The vector keeps them in kButtons order, so
    // buttons[i] matches kButtons[i] and back() is Play.
    QWidget form;
    std::vector<TEzRgnBtn*> buttons;
};

TEST_F(ScreenTest, CutAwayPixelsShowTheFormAndKeptPixelsThePicture) {
    const QImage screen = Screen();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        SCOPED_TRACE(ButtonArtName(kButtons[i].art));
        EXPECT_EQ(Mismatches(screen, buttons[i], kButtons[i].art, false), 0);
    }
    if (const char* dir = std::getenv("RVT_SCREENSHOT_DIR"))
        screen.save(QStringLiteral("%1/buttons@%2x.png")
                        .arg(QString::fromLocal8Bit(dir))
                        .arg(qRound(buttons[0]->devicePixelRatioF())));
}

TEST_F(ScreenTest, PointerOverTheShapeHoversAndOverACutAwayPixelDoesNot) {
    TEzRgnBtn* play = buttons.back();
    // This point lies on Play's kept pixels, so the server reports the pointer over the button.
    ASSERT_TRUE(PointerTo(play, QPoint(55, 56)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return play->Hovered(); }, 3000));
    QTest::qWait(50);
    // While hovered, every device pixel must show the hover drawing, with the cut still showing
    // the form.
    EXPECT_EQ(Mismatches(Screen(), play, TButtonArt::Play, true), 0);

    ASSERT_TRUE(PointerTo(play, QPoint(3, 3)));  // inside the rectangle, cut away
    EXPECT_TRUE(QTest::qWaitFor([&] { return !play->Hovered(); }, 3000));
}

TEST_F(ScreenTest, DoubleClickAndDragOutAsTheServerDeliversThem) {
    TEzRgnBtn* play = buttons.back();
    std::vector<std::string> log;
    // Every handler appends to one log, so the order of the strings is the order of delivery.
    play->SetOnMouseEnter([&](const TWMMouse&) { log.push_back("enter"); });
    play->SetOnMouseLeave([&](const TWMMouse&) { log.push_back("leave"); });
    play->SetOnMouseDown([&](const TWMMouse&) { log.push_back("down"); });
    play->SetOnMouseUp([&](const TWMMouse&) { log.push_back("up"); });
    play->SetOnClick([&](QObject*) { log.push_back("click"); });

    ASSERT_TRUE(PointerTo(play, QPoint(55, 56)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return play->Hovered(); }, 3000));
    // Two presses of button 1, 60 ms apart, are read as a double click.
    ASSERT_TRUE(Xdotool({"click", "--repeat", "2", "--delay", "60", "1"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.size() >= 5; }, 3000));
    QTest::qWait(100);
    // The second press of the double click logs neither down nor click, only its up.
    EXPECT_EQ(log, (std::vector<std::string>{"enter", "down", "click", "up", "up"}));

    // Held, out to the form and back, out again and released there: no click.
    log.clear();
    QTest::qWait(600);  // past the double-click time
    // Pressing with the pointer still on the shape starts a held press.
    ASSERT_TRUE(Xdotool({"mousedown", "1"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return play->Pressed(); }, 3000));
    // (-30,56) lies on the form, left of Play's rectangle.
    ASSERT_TRUE(PointerTo(play, QPoint(-30, 56)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !play->Hovered(); }, 3000));
    ASSERT_TRUE(PointerTo(play, QPoint(55, 60)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return play->Hovered(); }, 3000));
    ASSERT_TRUE(PointerTo(play, QPoint(-30, 56)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !play->Hovered(); }, 3000));
    ASSERT_TRUE(Xdotool({"mouseup", "1"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !play->Pressed(); }, 3000));
    QTest::qWait(100);
    // While held, leaving and re-entering are reported. Releasing outside gives up without a
    // click.
    EXPECT_EQ(log, (std::vector<std::string>{"down", "leave", "enter", "leave", "up"}));
}

// Counts the Return key events a widget gets.
struct ReturnKeys : QObject {
    // Counts kept separately, so a test can wait until every press has its release.
    int presses = 0, releases = 0;
    // Always returns false, so the button still receives every key event.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
            if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Return) ++(e->type() == QEvent::KeyPress ? presses : releases);
        }
        return false;
    }
};

TEST_F(ScreenTest, HeldReturnOnPlayClicksOnce) {
    TEzRgnBtn* play = buttons.back();
    int clicks = 0;
    play->SetOnClick([&](QObject*) { ++clicks; });
    ReturnKeys keys;
    play->installEventFilter(&keys);
    // The window must be active before focus is set, or xdotool's keys would not reach Play.
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    play->setFocus(Qt::TabFocusReason);

    ASSERT_TRUE(Xdotool({"keydown", "Return"}));
    // The server repeats a held key: a release and a press for each repeat.
    const bool repeated = QTest::qWaitFor([&] { return keys.presses >= 8; }, 5000);
    ASSERT_TRUE(Xdotool({"keyup", "Return"}));
    // The key is released before this assert, so a failure never leaves Return held on the server.
    ASSERT_TRUE(repeated) << "the server did not repeat the held key";
    // Waiting until each repeated press has its release ensures the whole burst was seen before
    // clicks are counted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return keys.releases == keys.presses; }, 3000));
    EXPECT_EQ(clicks, 1);

    // Struck again: another click.
    ASSERT_TRUE(Xdotool({"key", "Return"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return clicks == 2; }, 3000));
    // The filter is removed while keys is still alive.
    play->removeEventFilter(&keys);
}

// Not a ScreenTest: the button is a top-level window of its own.
TEST(ScreenShape, ShapeTooComplexForTheServerKeepsTheConnection) {
    // Shaped as is, this checkerboard needs 4.2 million rectangles: a request
    // over the server's 16 MB limit, which would break the connection.
    const int side = 2900;
    // (x+y)&1 keeps half of the 2900 * 2900 = 8,410,000 pixels, about 4.2 million. No two kept
    // pixels touch along a row, so each is its own rectangle.
    QImage picture(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < side; ++x) row[x] = ((x + y) & 1) ? 0xffffffffu : kButtonKeyColour;
    }
    TEzRgnBtn window;  // a window of its own, shaped by the server
    window.SetPicIdle(TPicture(picture));
    window.SetPaintMode(pmCrop);
    // The test expects the button to take its whole rectangle as mask instead of the checkerboard.
    EXPECT_EQ(window.mask(), QRegion(0, 0, side, side));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(100);

    // Still connected: another window comes up.
    QWidget other;
    // A second window being exposed shows the X connection still works.
    other.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&other));
}

// Starts Xvfb on a free display; returns its pid, or -1.
pid_t StartXvfb(std::string& display) {
    // Xvfb writes its chosen display number into fds[1] through -displayfd.
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        // If the test process dies, the kernel sends the server SIGTERM.
        prctl(PR_SET_PDEATHSIG, SIGTERM);  // no stray server if the test dies
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        const int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0) dup2(devnull, STDERR_FILENO);
        // -displayfd lets Xvfb pick a free display. -noreset keeps the server up when its last
        // client leaves.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-nolisten", "tcp", "-screen", "0", "1280x1024x24",
               static_cast<char*>(nullptr));
        // If exec fails, the pipe closes without a number and the parent returns -1.
        _exit(127);
    }
    // The parent closes its write end, so reading sees end-of-file once the child exits or closes
    // its copy.
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return -1;
    }
    std::string number;
    pollfd pfd{fds[0], POLLIN, 0};
    char c;
    while (poll(&pfd, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        return -1;
    }
    display = ":" + number;
    return pid;
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Listing tests starts no X server.
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    std::string display;
    const pid_t xvfb = StartXvfb(display);
    if (xvfb < 0) {
        std::fprintf(stderr, "cannot start Xvfb\n");
        // 77 is the conventional exit status for a skipped test.
        return 77;
    }
    setenv("DISPLAY", display.c_str(), 1);
    // Forcing xcb makes Qt use this server even if the environment names another platform.
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    int rc;
    {
        QApplication app(argc, argv);
        rc = RUN_ALL_TESTS();
    }
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
    return rc;
}
