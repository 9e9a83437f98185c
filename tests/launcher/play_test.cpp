// Play and the full-screen hand-off timer.
#include <gtest/gtest.h>

#include <QTimer>

#include "Support.h"
#include "launcher/Form1.h"
#include "launcher/Form2.h"
#include "launcher/Form3.h"
#include "launcher/Controls.h"
#include "regionbutton/EzRgnBtn.h"

using namespace rvt::launcher;
using namespace rvt::launcher::test;
using rvt::platform::FakeDesktopWindows;
using Call = FakeDesktopWindows::Call;

namespace {

// Delay in milliseconds that most tests hand to Start for the hand-off timer. It is short so
// WaitFor sees the hand-off quickly, and waiting three times as long afterwards shows that nothing
// fires a second time.
constexpr int kShortTimer = 40;

std::vector<std::string> WithPlayer(int kind, const std::string& video, const std::string& player) {
    auto lines = SixteenLines();
    lines[1] = video;
    lines[5] = player;
    lines[7] = std::to_string(kind);
    return lines;
}

// Expected record of a window lookup by title. Foreground records the id that lookup produced, so
// Foreground(0) means no window matched.
Call Find(const std::string& title) {
    Call c;
    c.kind = Call::Find;
    c.title = title;
    return c;
}
Call Foreground(rvt::platform::WindowId w) {
    Call c;
    c.kind = Call::Foreground;
    c.window = w;
    return c;
}
// Key events are always expected at window 77, the id the tests give the fake player window. vk is
// the virtual-key code, and up tells a release from a press.
Call Key(int vk, bool up) {
    Call c;
    c.kind = Call::Key;
    c.window = 77;
    c.virtualKey = vk;
    c.keyUp = up;
    return c;
}

// Meant for the player's window, 77 in these tests.
const std::vector<Call> kAltEnter = {Key(0x12, false), Key(0x0D, false), Key(0x0D, true), Key(0x12, true)};

// shellResult is what the fake shell returns for every open. opened lists the paths expected at
// the shell in order, and messages lists the box texts expected, empty when the open counts as a
// success.
struct PlayCase {
    const char* name;
    int playerKind;
    int fullScreen;
    int shellResult;
    std::vector<std::string> opened;
    std::vector<QString> messages;
};

class Play : public ::testing::TestWithParam<PlayCase> {};

// Walks one Play click through to the delayed hand-off. The open and any failure box happen at the
// click, the window calls happen only when Timer1 fires, and afterwards the form is closed and
// hidden with its timer idle.
TEST_P(Play, OpensThePlayerThenHandsOffOnce) {
    const PlayCase& c = GetParam();
    DiscFixture f;
    f.InstallCodec();
    auto lines = WithPlayer(c.playerKind, "Video\\movie.avi", "Player\\play.sh");
    lines[8] = std::to_string(c.fullScreen);
    f.WriteDescriptor(lines);
    // In these cases 42 is taken as a successful open, while 2 and 31 produce the matching "not
    // found" message.
    f.fake.shell.defaultResult = c.shellResult;
    // The fake desktop holds one window with the player's title and id 77, so the hand-off finds
    // it and sends its keys there.
    f.fake.windows.windows = {{"Windows Media Player", 77}};
    auto launcher = f.Start(kShortTimer);
    TForm1& form = *launcher->Form1;
    int closedSignals = 0;
    // Counts MainWindowClosed so the end of the test can check that the hand-off emits it exactly
    // once.
    QObject::connect(&form, &TForm1::MainWindowClosed, [&] { ++closedSignals; });
    form.ShowMain();
    // The timer is armed only after a failure message has been dismissed.
    bool armedDuringBox = true;
    // Starts true, so the check below passes only if a box actually ran this hook and saw the
    // timer stopped.
    f.fake.dialogs.onBox = [&](const auto&) { armedDuringBox = form.Timer1->isActive(); };

    form.EzRgnBtn6->Click();

    // Kinds 1 and 3 open exactly one path, the video or the player. Other kinds open nothing but
    // still arm the timer.
    EXPECT_EQ(f.fake.shell.opened, c.opened);
    EXPECT_EQ(f.fake.BoxTexts(), c.messages);
    for (const auto& box : f.fake.dialogs.boxes) {
        EXPECT_EQ(box.kind, rvt::platform::BoxKind::Plain);
        EXPECT_EQ(box.caption, QStringLiteral("RVTLauncher"));
    }
    if (!c.messages.empty()) {
        EXPECT_FALSE(armedDuringBox);
    }
    EXPECT_TRUE(form.Timer1->isActive());
    EXPECT_TRUE(f.fake.windows.calls.empty());  // nothing before the timer fires

    // Polls until the form reports Closed, which in this test only the timer's hand-off brings
    // about.
    ASSERT_TRUE(WaitFor([&] { return form.Closed(); }));
    // The expected sequence is the title lookup, then foregrounding the id 77 it found, then the
    // four key events of kAltEnter.
    std::vector<Call> expected = {Find("Windows Media Player"), Foreground(77)};
    expected.insert(expected.end(), kAltEnter.begin(), kAltEnter.end());
    EXPECT_EQ(f.fake.windows.calls, expected);
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.Timer1->isActive());
    // It fires once: waiting longer sends nothing more.
    QTest::qWait(kShortTimer * 3);
    EXPECT_EQ(f.fake.windows.calls.size(), expected.size());
    EXPECT_EQ(closedSignals, 1);
}

// The KindTwoOpensNothing case gives a failing shell result yet expects no message, so the result
// matters only when something was opened.
INSTANTIATE_TEST_SUITE_P(
    Launcher, Play,
    ::testing::Values(PlayCase{"MediaPlayer", 1, 0, 42, {"Video\\movie.avi"}, {}},
                      PlayCase{"MediaPlayerFullScreenSet", 1, 1, 42, {"Video\\movie.avi"}, {}},
                      PlayCase{"VideoMissing", 1, 1, 2, {"Video\\movie.avi"}, {QStringLiteral("Video not found !")}},
                      PlayCase{"OtherPlayer", 3, 0, 42, {"Player\\play.sh"}, {}},
                      PlayCase{
                          "OtherPlayerMissing", 3, 0, 31, {"Player\\play.sh"}, {QStringLiteral("Player not found !")}},
                      PlayCase{"KindZeroOpensNothing", 0, 0, 42, {}, {}},
                      PlayCase{"KindTwoOpensNothing", 2, 1, 2, {}, {}},
                      PlayCase{"UnknownKindOpensNothing", -7, 0, 42, {}, {}}),
    CaseName());

// Kinds 1 and 3 pass even an empty path to the shell, and result 2 turns it into a failure with
// one message. The timer is stopped so no hand-off runs before the next iteration builds a new
// fixture.
TEST(Play, EmptyPathsAreStillPassedToTheShell) {
    for (int kind : {1, 3}) {
        DiscFixture f;
        f.InstallCodec();
        f.WriteDescriptor(WithPlayer(kind, "", ""));
        f.fake.shell.defaultResult = 2;
        auto launcher = f.Start();
        launcher->Form1->EzRgnBtn6Click();
        EXPECT_EQ(f.fake.shell.opened, std::vector<std::string>{""});
        EXPECT_EQ(f.fake.BoxTexts().size(), 1u);
        launcher->Form1->Timer1->stop();
    }
}

// Kind 2 opens nothing and the fake desktop lists no windows, so the lookup yields 0. The expected
// calls end at Foreground(0), with no keys.
TEST(HandOff, NoKeysWithoutThePlayerWindow) {
    // They would reach whatever program has the focus.
    DiscFixture f;
    f.InstallCodec();
    f.WriteDescriptor(WithPlayer(2, "", ""));
    auto launcher = f.Start(kShortTimer);
    launcher->Form1->EzRgnBtn6Click();
    ASSERT_TRUE(WaitFor([&] { return launcher->Form1->Closed(); }));
    EXPECT_EQ(f.fake.windows.calls, (std::vector<Call>{Find("Windows Media Player"), Foreground(0)}));
}

// The interval is 2000 ms. After the 300 ms wait, the second click opens the video again. At most
// 1750 ms left (about 2000 - 300 = 1700, plus slack) shows the countdown was not restarted, which
// would have left close to 2000.
TEST(HandOff, SecondClickDoesNotPostponeIt) {
    DiscFixture f;
    f.InstallCodec();
    f.WriteDescriptor(WithPlayer(1, "movie.avi", ""));
    auto launcher = f.Start(2000);
    TForm1& form = *launcher->Form1;
    form.EzRgnBtn6Click();
    QTest::qWait(300);
    form.EzRgnBtn6Click();
    EXPECT_EQ(f.fake.shell.opened.size(), 2u);  // opened twice
    ASSERT_TRUE(form.Timer1->isActive());
    // Still counting from the first click, not restarted by the second.
    EXPECT_LE(form.Timer1->remainingTime(), 1750);
    form.Timer1->stop();
}

// Result 2 makes every open of the video fail. The first click's box is dismissed before the timer
// starts, so the timer is already running when the second click raises its own box.
TEST(HandOff, FiresInsideAnOpenMessageBoxAndEndsTheProgram) {
    DiscFixture f;
    f.InstallCodec();
    f.WriteDescriptor(WithPlayer(1, "Video\\missing.avi", ""));
    f.fake.shell.defaultResult = 2;
    f.fake.windows.windows = {{"Windows Media Player", 77}};
    auto launcher = f.Start(kShortTimer);
    TForm1& form = *launcher->Form1;
    form.ShowMain();
    form.EzRgnBtn6Click();  // first "Video not found !", then the timer runs
    ASSERT_TRUE(form.Timer1->isActive());

    // The second message stays open until the hand-off has run inside it.
    bool closedInsideBox = false;
    // The hook does not return until the form is Closed, so the hand-off has to run while this
    // second box is still open.
    f.fake.dialogs.onBox = [&](const auto&) { closedInsideBox = WaitFor([&] { return form.Closed(); }); };
    form.EzRgnBtn6Click();

    EXPECT_TRUE(closedInsideBox);
    EXPECT_EQ(f.fake.BoxTexts(),
              (std::vector<QString>{QStringLiteral("Video not found !"), QStringLiteral("Video not found !")}));
    EXPECT_EQ(f.fake.windows.Keys(), kAltEnter);
    // The ended program does not arm the timer again.
    EXPECT_FALSE(form.Timer1->isActive());
    QTest::qWait(kShortTimer * 3);
    EXPECT_EQ(f.fake.windows.Keys().size(), 4u);
}

// The about window disables the main form, yet the hand-off still fires and sends the Alt+Enter
// keys to the player.
TEST(HandOff, EndsTheProgramWhileTheAboutWindowIsOpen) {
    DiscFixture f;
    f.InstallCodec();
    f.WriteDescriptor(WithPlayer(1, "movie.avi", ""));
    f.fake.windows.windows = {{"Windows Media Player", 77}};
    auto launcher = f.Start(kShortTimer);
    TForm1& form = *launcher->Form1;
    form.ShowMain();
    form.EzRgnBtn6Click();
    form.EzRgnBtn4Click();  // about: the main window is disabled now
    ASSERT_FALSE(form.isEnabled());
    ASSERT_TRUE(WaitFor([&] { return form.Closed(); }));
    EXPECT_EQ(f.fake.windows.Keys(), kAltEnter);
}

// The exit button closes the form at once and emits MainWindowClosed a single time. The timer
// armed by Play then never reaches the desktop: there are no window calls after three intervals.
TEST(HandOff, ExitBeforeTheTimerSendsNoKeys) {
    DiscFixture f;
    f.InstallCodec();
    f.WriteDescriptor(WithPlayer(1, "movie.avi", ""));
    auto launcher = f.Start(kShortTimer);
    TForm1& form = *launcher->Form1;
    int closedSignals = 0;
    QObject::connect(&form, &TForm1::MainWindowClosed, [&] { ++closedSignals; });
    form.ShowMain();
    form.EzRgnBtn6Click();
    form.EzRgnBtn5->Click();  // exit
    EXPECT_TRUE(form.Closed());
    EXPECT_EQ(closedSignals, 1);
    QTest::qWait(kShortTimer * 3);
    EXPECT_TRUE(f.fake.windows.calls.empty());
}

// Both flag values share one setup: a window manager, a D-Bus media player whose process id
// matches the one the fake shell started, and the covers window open. Only with the flag set is
// the player asked for full screen, and by then both windows must be hidden.
TEST(HandOff, WithFullScreenSetTheWindowsGoAndThePlayerIsAsked) {
    for (int fullScreen : {0, 1}) {
        DiscFixture f;
        f.InstallCodec();
        auto lines = WithPlayer(1, "Video\\movie.avi", "");
        lines[8] = std::to_string(fullScreen);
        f.WriteDescriptor(lines);
        f.Write("Video/movie.avi", "movie");
        f.fake.shell.startedPid = 4242;
        f.fake.shell.running = {4242};
        f.fake.windows.windowManager = true;
        f.fake.players.available = true;
        auto& player = f.fake.players.players["org.mpris.MediaPlayer2.test"];
        // The player reports the file URL of the disc's movie and process 4242, the same id the
        // fake shell hands out for the open.
        player.state = {"file://" + (f.disc / "Video/movie.avi"), true, false, 4242};
        auto launcher = f.Start(kShortTimer);
        TForm1& form = *launcher->Form1;
        form.ShowMain();
        form.EzRgnBtn1Click();  // the covers window is open too
        ASSERT_TRUE(launcher->Form2->isVisible());
        bool hiddenWhenAsked = false;
        f.fake.players.onCall = [&](const auto&) {
            hiddenWhenAsked = !form.isVisible() && !launcher->Form2->isVisible();
        };

        form.EzRgnBtn6Click();
        // The windows were listed at Play, before the player could open one.
        EXPECT_EQ(f.fake.windows.clientListReads, fullScreen);
        ASSERT_TRUE(WaitFor([&] { return form.Closed(); }));

        if (fullScreen == 1) {
            EXPECT_TRUE(hiddenWhenAsked);
            EXPECT_TRUE(player.state.fullscreen);
        } else {
            // Without the full-screen flag the player is never called and keeps its own state.
            EXPECT_TRUE(f.fake.players.calls.empty());
            EXPECT_FALSE(player.state.fullscreen);
        }
    }
}

}  // namespace

// An open that the shell reported as started can fail later (a player that
// D-Bus activation could not start): shown as a failed open is, for the
// video and for the other player.
struct LateCase {
    // name labels the instance, and message is the box text expected for that player kind.
    const char* name;
    int playerKind;
    QString message;
};

class LateFailure : public ::testing::TestWithParam<LateCase> {};

// The open first reports success, so there is no box and the timer runs. 300 ms later FailLate(0)
// fails that open and shows the usual failure message. The timer is stopped while the box is up
// and restarted on dismissal, so more than 1900 of the 2000 ms remain rather than about 1700.
TEST_P(LateFailure, ShowsTheFailedOpensMessageAndCountsFromItsDismissal) {
    const LateCase& c = GetParam();
    DiscFixture f;
    f.InstallCodec();
    f.WriteDescriptor(WithPlayer(c.playerKind, "movie.avi", "player.exe"));
    auto launcher = f.Start(2000);
    TForm1& form = *launcher->Form1;
    form.ShowMain();
    form.EzRgnBtn6Click();
    ASSERT_TRUE(f.fake.BoxTexts().empty()) << "reported as started";
    ASSERT_TRUE(form.Timer1->isActive());
    QTest::qWait(300);

    bool timerRanDuringBox = true;
    f.fake.dialogs.onBox = [&](const auto&) { timerRanDuringBox = form.Timer1->isActive(); };
    // Index 0 is the first open the fake shell recorded.
    f.fake.shell.FailLate(0);
    EXPECT_EQ(f.fake.BoxTexts(), std::vector<QString>{c.message});
    EXPECT_FALSE(timerRanDuringBox) << "the countdown starts when the box is dismissed";
    ASSERT_TRUE(form.Timer1->isActive());
    EXPECT_GT(form.Timer1->remainingTime(), 1900);
    form.Timer1->stop();
}

INSTANTIATE_TEST_SUITE_P(Play, LateFailure,
                         ::testing::Values(LateCase{"Video", 1, QStringLiteral("Video not found !")},
                                           LateCase{"Player", 3, QStringLiteral("Player not found !")}),
                         CaseName());

// Two clicks 300 ms apart both start opens. Failing the second one late shows its box, but the
// timer keeps the first click's deadline: at most 1750 ms of the 2000 remain.
TEST(LateFailure, AnEarlierClicksCountdownIsNotPostponed) {
    DiscFixture f;
    f.InstallCodec();
    f.WriteDescriptor(WithPlayer(1, "movie.avi", ""));
    auto launcher = f.Start(2000);
    TForm1& form = *launcher->Form1;
    form.ShowMain();
    form.EzRgnBtn6Click();
    QTest::qWait(300);
    form.EzRgnBtn6Click();
    f.fake.shell.FailLate(1);  // the second click's open
    EXPECT_EQ(f.fake.BoxTexts(), std::vector<QString>{QStringLiteral("Video not found !")});
    ASSERT_TRUE(form.Timer1->isActive());
    EXPECT_LE(form.Timer1->remainingTime(), 1750);
    form.Timer1->stop();
}

// Once the hand-off has closed the launcher, a late failure of its open shows no box at all.
TEST(LateFailure, NothingIsShownOnceTheLauncherHasClosed) {
    DiscFixture f;
    f.InstallCodec();
    f.WriteDescriptor(WithPlayer(1, "movie.avi", ""));
    auto launcher = f.Start(kShortTimer);
    TForm1& form = *launcher->Form1;
    form.EzRgnBtn6Click();
    ASSERT_TRUE(WaitFor([&] { return form.Closed(); }));
    f.fake.shell.FailLate(0);
    EXPECT_TRUE(f.fake.BoxTexts().empty());
}

// On a Wayland session a player is started where something can reach it
// only when the compositor offers no way to its windows, and only for a
// full-screen movie.
TEST(Play, AsksForAReachablePlayerOnlyWhereNothingElseReachesIt) {
    // Each case sets WAYLAND_DISPLAY, the full-screen flag and whether the fake compositor is
    // available. Only Wayland with full screen and no compositor expects PlayerStart::Reachable;
    // every other row expects the desktop's usual start.
    struct Case {
        const char* name;
        const char* wayland;
        int fullScreen;
        bool compositor;
        rvt::platform::PlayerStart expected;
    };
    using rvt::platform::PlayerStart;
    for (const Case& c : {Case{"GNOME on Wayland", "wayland-0", 1, false, PlayerStart::Reachable},
                          Case{"KDE on Wayland", "wayland-0", 1, true, PlayerStart::AsTheDesktopDoes},
                          Case{"windowed movie", "wayland-0", 0, false, PlayerStart::AsTheDesktopDoes},
                          Case{"X11", nullptr, 1, false, PlayerStart::AsTheDesktopDoes}}) {
        DiscFixture f;
        f.InstallCodec();
        auto lines = WithPlayer(1, "movie.avi", "");
        lines[8] = std::to_string(c.fullScreen);
        f.WriteDescriptor(lines);
        // DISPLAY is set in every case and XDG_SESSION_TYPE is given nullptr, so as far as the
        // session goes the rows differ only in WAYLAND_DISPLAY.
        ScopedEnv display("DISPLAY", ":99");
        ScopedEnv wayland("WAYLAND_DISPLAY", c.wayland);
        ScopedEnv type("XDG_SESSION_TYPE", nullptr);
        f.fake.compositor.available = c.compositor;
        auto launcher = f.Start(2000);
        launcher->Form1->EzRgnBtn6Click();
        // The timer is stopped right after the click so no hand-off runs, and only the single
        // recorded start is checked.
        launcher->Form1->Timer1->stop();
        ASSERT_EQ(f.fake.shell.starts.size(), 1u) << c.name;
        EXPECT_EQ(f.fake.shell.starts[0], c.expected) << c.name;
    }
}
