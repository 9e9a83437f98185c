// The full-screen step after the designed hand-off, with the fake player bus,
// fake windows and a fake clock.
#include <gtest/gtest.h>

#include <algorithm>

#include "Support.h"
#include "launcher/FullScreenHandOff.h"

using namespace rvt::launcher;
using namespace rvt::launcher::test;
using rvt::platform::ClientWindow;
using rvt::platform::FakeDesktopWindows;
using rvt::platform::FakeMediaPlayers;
using rvt::platform::FakeShell;
using rvt::platform::WindowId;

namespace {

// The launcher's own process id, handed to both the ranking and the hand-off; a window owned by it
// is never a candidate, as the NeverADialogOrOurOwnWindow case checks with window 3.
constexpr rvt::platform::ProcessId kOwnPid = 500;

// Time moves only when the hand-off sleeps or a call takes time.
struct FakeTime {
    std::int64_t now = 0;
    std::vector<int> sleeps;
    // Returns a reader of now and a sleeper that logs each sleep and advances now by it, so a 150
    // ms sleep at 300 leaves now at 450 and sleeps holding 150; both capture this, so the FakeTime
    // must outlive the clock, which the fixture ensures by owning both.
    HandOffClock Clock() {
        return {[this] { return now; },
                [this](int ms) {
                    sleeps.push_back(ms);
                    now += ms;
                }};
    }
};

// The last flag defaults to a normal top-level window; false marks a dialog-like window, which the
// cases below expect never to be ranked.
ClientWindow Window(WindowId id, rvt::platform::ProcessId pid, const std::string& title, bool normal = true) {
    return {id, pid, title, normal};
}

// ---- Which window

struct RankCase {
    const char* name;
    std::vector<ClientWindow> windows;
    // Process seen behind the player found on the bus; zero where no player is meant.
    rvt::platform::ProcessId mprisPid;
    // Processes Play started; their windows rank after the bus player's windows.
    std::vector<rvt::platform::ProcessId> started;
    // Titles by window id as listed at Play; a window missing here counts as new, and one listed
    // here counts only if its title has since gained the movie's file name.
    std::map<WindowId, std::string> atPlay;
    // Candidate window ids in the expected order; empty means nothing should be asked for.
    std::vector<WindowId> expected;
};

class Ranking : public ::testing::TestWithParam<RankCase> {};

// The record has its snapshot taken, so the windowsAtPlay titles are used; the brace list carries
// the own pid, the bus player's pid, the record and an empty last field.
TEST_P(Ranking, OrdersTheWindowsThatMayShowTheMovie) {
    const RankCase& c = GetParam();
    PlayRecord record;
    record.moviePath = "/disc/Video/lighthouse.avi";
    record.started = c.started;
    record.snapshotTaken = true;
    record.windowsAtPlay = c.atPlay;
    EXPECT_EQ(RankCandidates(c.windows, {kOwnPid, c.mprisPid, &record, {}}), c.expected);
}

// The editor window was already there with the same title at Play, so it is neither new nor a
// title that gained the movie's name, and it never ranks.
const std::map<WindowId, std::string> kEditorAtPlay = {{1, "notes.txt - Editor"}};

// The order read from the cases is: bus player process, then started process, then windows new
// since Play, then windows whose title gained the name (compared without case), with a higher id
// first among equals; e.g. NewWindowBeforeTitleOnly gives new window 3 before window 1, whose
// title went from notes to contain lighthouse.avi.
INSTANTIATE_TEST_SUITE_P(
    FullScreen, Ranking,
    ::testing::Values(
        RankCase{"PlayerProcessFirst",
                 {Window(1, 10, "notes.txt - Editor"), Window(2, 20, "lighthouse.avi"), Window(3, 30, "Player")},
                 30,
                 {20},
                 kEditorAtPlay,
                 {3, 2}},
        RankCase{"StartedProcessBeforeNewWindows",
                 {Window(1, 10, "notes.txt - Editor"), Window(2, 20, "Player"), Window(3, 40, "Browser")},
                 0,
                 {20},
                 kEditorAtPlay,
                 {2, 3}},
        RankCase{"NewWindowBeforeTitleOnly",
                 {Window(1, 10, "lighthouse.avi - notes"), Window(3, 40, "Player")},
                 0,
                 {20},
                 {{1, "notes"}},
                 {3, 1}},
        RankCase{"TitleAlreadyThereAtPlayIsNoSign",
                 {Window(1, 10, "LIGHTHOUSE.AVI - Viewer")},
                 0,
                 {20},
                 {{1, "lighthouse.avi - Viewer"}},
                 {}},
        RankCase{
            "TitleGainedTheNameInAnyCase", {Window(1, 10, "LIGHTHOUSE.AVI - Viewer")}, 0, {20}, {{1, "Viewer"}}, {1}},
        RankCase{"NeverADialogOrOurOwnWindow",
                 {Window(2, 30, "Privacy question", false), Window(3, kOwnPid, "Kelpa launching system V1.1"),
                  Window(4, 20, "lighthouse.avi", false)},
                 30,
                 {20},
                 {},
                 {}},
        RankCase{"NewestFirstAmongEquals",
                 {Window(1, 10, "notes.txt - Editor"), Window(5, 20, "Player a"), Window(6, 20, "Player b")},
                 0,
                 {20},
                 kEditorAtPlay,
                 {6, 5}},
        RankCase{"UnrelatedWindowsAreNoCandidates", {Window(1, 10, "notes.txt - Editor")}, 0, {20}, kEditorAtPlay, {}}),
    CaseName());

// New windows count only when Play started something, or its start is unknown, and the list was
// taken at Play: empty while nothing started, window 7 once startedUnknown is set, and empty again
// once snapshotTaken is cleared.
TEST(Ranking, NewWindowsCountOnlyWhenPlayStartedSomethingAndListedTheWindows) {
    const std::vector<ClientWindow> windows = {Window(7, 70, "Something")};
    PlayRecord record;
    record.snapshotTaken = true;
    EXPECT_TRUE(RankCandidates(windows, {kOwnPid, 0, &record, {}}).empty()) << "nothing started";
    record.startedUnknown = true;
    EXPECT_EQ(RankCandidates(windows, {kOwnPid, 0, &record, {}}), std::vector<WindowId>{7});
    record.snapshotTaken = false;
    EXPECT_TRUE(RankCandidates(windows, {kOwnPid, 0, &record, {}}).empty()) << "no list at Play";
}

// ---- Which player

TEST(SameMovie, NormalisesEncodingLinksAndCase) {
    TempDir dir;
    WriteBytes(dir / "Disc/Video/My Movie #1.avi", "x");
    WriteBytes(dir / "Disc/Video/other.avi", "x");
    // The link points at the Disc directory, so URLs and plain paths through it must resolve to
    // the same file; the files are written first so those paths exist on disk.
    fs::create_directory_symlink(dir.path / "Disc", dir.path / "link");
    const std::string movie = dir / "Disc/Video/My Movie #1.avi";
    const std::string base = "file://" + dir.path.string();
    struct Case {
        std::string url;
        bool same;
    };
    const std::vector<Case> cases = {
        {base + "/Disc/Video/My%20Movie%20%231.avi", true},
        {base + "/Disc/Video/My%20Movie%20%231.AVI", true},
        {"FILE://localhost" + dir.path.string() + "/Disc/./Video/My%20Movie%20%231.avi", true},
        {base + "/link/Video/My%20Movie%20%231.avi", true},
        {dir / "link/Video/My Movie #1.avi", true},
        {base + "/Disc/Video/other.avi", false},
        {"file://elsewhere" + dir.path.string() + "/Disc/Video/My%20Movie%20%231.avi", false},
        {"http://example.invalid/My%20Movie%20%231.avi", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(SameMovie(c.url, movie), c.same) << c.url;
    // An empty movie path matches nothing, even a real file URL.
    EXPECT_FALSE(SameMovie(base + "/Disc/Video/other.avi", ""));
}

// ---- The hand-off with fakes

struct HandOffFixture {
    FakeMediaPlayers players;
    FakeDesktopWindows windows;
    rvt::platform::FakeCompositorWindows compositor;
    FakeShell shell;
    FakeTime time;
    PlayRecord record;
    HandOffLimits limits;
    // Fake times at which each player call and window look happened, used to check that nothing is
    // called at or after the bound.
    std::vector<std::int64_t> callTimes;  // when each player call and window look happened

    // Play started process 20 and the fake shell still reports it running; tests that replace
    // onCall or onLook drop this logging unless they log themselves, as StaysWithinItsBound does.
    HandOffFixture() {
        record.moviePath = "/disc/Video/lighthouse.avi";
        record.started = {20};
        shell.running = {20};
        players.onCall = [this](const FakeMediaPlayers::Call&) { callTimes.push_back(time.now); };
        windows.onLook = [this] { callTimes.push_back(time.now); };
    }
    // Each call builds a fresh hand-off over the fixture's fakes, so changes made to the fakes
    // beforehand are seen at its start.
    FullScreenResult Run() {
        return FullScreenHandOff(players, windows, compositor, shell, record, kOwnPid, limits, time.Clock()).Run();
    }
    // Turns the bus on and gives the player its URL, whether it may set full screen, not full
    // screen yet, and its process; the default process 20 is the one Play started.
    void AddPlayer(const std::string& name, const std::string& url, bool canSet, rvt::platform::ProcessId pid = 20) {
        players.available = true;
        players.players[name].state = {url, canSet, false, pid};
    }
};

// Only the player playing our movie is asked; the result comes at 0 ms because fake time moves
// only on sleeps, and the default call hook does not advance it.
TEST(FullScreenHandOff, AsksThePlayerThatPlaysOurMovieAndReadsItBack) {
    HandOffFixture f;
    f.AddPlayer("org.mpris.MediaPlayer2.other", "file:///elsewhere/film.avi", true, 30);
    f.AddPlayer("org.mpris.MediaPlayer2.mpv", "file:///disc/Video/lighthouse.avi", true);
    const FullScreenResult r = f.Run();
    EXPECT_EQ(r.outcome, FullScreenOutcome::PlayerConfirmed);
    EXPECT_EQ(r.confirmedAfterMs, 0);
    EXPECT_TRUE(f.players.players["org.mpris.MediaPlayer2.mpv"].state.fullscreen);
    EXPECT_FALSE(f.players.players["org.mpris.MediaPlayer2.other"].state.fullscreen);
    ASSERT_FALSE(f.players.calls.empty());
    EXPECT_EQ(f.players.calls.back().what, "get") << "confirmed by reading it back";
    EXPECT_TRUE(f.windows.fullScreenRequests.empty());
}

// The replaced hook allows full screen only once fake time reaches 450 ms, so confirmation must
// land within one look step (at most 200 ms) after that, with a single set request.
TEST(FullScreenHandOff, AsksAgainWhenThePlayerCouldNotYet) {
    HandOffFixture f;
    f.AddPlayer("org.mpris.MediaPlayer2.vlc", "file:///disc/Video/lighthouse.avi", false);
    // Its window comes at 450 ms; only then may it go full screen.
    f.players.onCall = [&](const FakeMediaPlayers::Call&) {
        if (f.time.now >= 450) f.players.players["org.mpris.MediaPlayer2.vlc"].state.canSetFullscreen = true;
    };
    const FullScreenResult r = f.Run();
    EXPECT_EQ(r.outcome, FullScreenOutcome::PlayerConfirmed);
    EXPECT_GE(r.confirmedAfterMs, 450);
    EXPECT_LE(r.confirmedAfterMs, 450 + 200);
    EXPECT_EQ(f.players.SetCalls(), 1) << "no request while it said it could not";
}

// The player accepts the request but its state never changes, so the hand-off keeps asking and
// finally runs out of time.
TEST(FullScreenHandOff, APlayerThatDoesNotGoFullScreenIsNotTakenAtItsWord) {
    HandOffFixture f;
    f.AddPlayer("org.mpris.MediaPlayer2.mpv", "file:///disc/Video/lighthouse.avi", true);
    f.players.players["org.mpris.MediaPlayer2.mpv"].honourSet = false;
    const FullScreenResult r = f.Run();
    EXPECT_EQ(r.outcome, FullScreenOutcome::OutOfTime);
    EXPECT_GT(f.players.SetCalls(), 1);
}

// The bound: looks every 100-200 ms, each bus call at most 500 ms and never
// past the end, nothing after about 3 s.
TEST(FullScreenHandOff, StaysWithinItsBound) {
    struct Case {
        const char* name;
        bool hungPlayer;
        bool windowManager;
    };
    for (const Case& c : {Case{"no match yet", false, true}, Case{"a player that never answers", true, false},
                          Case{"both", true, true}}) {
        HandOffFixture f;
        f.AddPlayer("org.mpris.MediaPlayer2.slow", "file:///disc/Video/lighthouse.avi", true);
        f.players.players["org.mpris.MediaPlayer2.slow"].answers = !c.hungPlayer;
        f.players.players["org.mpris.MediaPlayer2.slow"].state.url = "file:///disc/Video/not-yet.avi";
        f.players.onCall = [&](const FakeMediaPlayers::Call& call) {
            f.callTimes.push_back(f.time.now);
            // A hung player's calls cost their whole timeout, while calls with no bus name, and
            // every call when the player answers, cost 1 ms; this shows that timeouts are cut
            // short near the end of the bound.
            f.time.now += call.busName.empty() || !c.hungPlayer ? 1 : call.timeoutMs;
        };
        // The only window was already listed with the same title at Play, so no window is a
        // candidate either and the hand-off can only wait.
        f.windows.windowManager = c.windowManager;
        f.windows.clients = {Window(1, 10, "notes.txt - Editor")};
        f.record.snapshotTaken = true;
        f.record.windowsAtPlay = {{1, "notes.txt - Editor"}};

        const FullScreenResult r = f.Run();
        EXPECT_EQ(r.outcome, FullScreenOutcome::OutOfTime) << c.name;
        EXPECT_LE(f.time.now, f.limits.boundMs) << c.name;
        // Giving up must come within 200 ms of the bound, one look step, not earlier.
        EXPECT_GE(f.time.now, f.limits.boundMs - 200) << c.name << ": it gave up early";
        for (std::int64_t t : f.callTimes) EXPECT_LT(t, f.limits.boundMs) << c.name;
        for (int s : f.time.sleeps) {
            EXPECT_GE(s, 100) << c.name;
            EXPECT_LE(s, 200) << c.name;
        }
        for (const auto& call : f.players.calls) {
            EXPECT_GT(call.timeoutMs, 0) << c.name;
            EXPECT_LE(call.timeoutMs, 500) << c.name;
        }
    }
}

// The started process stops running at 400 ms; with no player and no matching window there is
// nothing left to wait for, so it ends within one step after.
TEST(FullScreenHandOff, StopsWhenWhatPlayStartedHasEndedAndNothingMatches) {
    HandOffFixture f;
    f.windows.windowManager = true;
    f.windows.onLook = [&] {
        if (f.time.now >= 400) f.shell.running.clear();
    };
    const FullScreenResult r = f.Run();
    EXPECT_EQ(r.outcome, FullScreenOutcome::NothingToAsk);
    EXPECT_GE(f.time.now, 400);
    EXPECT_LE(f.time.now, 400 + 200);
}

// Each case has nothing to ask at the start, so it must end before any sleep, leaving fake time at
// 0.
TEST(FullScreenHandOff, EndsAtOnceWithNothingToAsk) {
    struct Case {
        const char* name;
        bool windowManager;
        bool bus;
        bool startedSomething;
    };
    for (const Case& c : {Case{"no window manager and no bus", false, false, true},
                          Case{"no window manager and no player on the bus", false, true, true},
                          Case{"Play started nothing", true, true, false}}) {
        HandOffFixture f;
        f.windows.windowManager = c.windowManager;
        f.players.available = c.bus;
        // Clearing started leaves no process of Play's for any window or player to belong to.
        if (!c.startedSomething) f.record.started.clear();
        const FullScreenResult r = f.Run();
        EXPECT_EQ(r.outcome, FullScreenOutcome::NothingToAsk) << c.name;
        EXPECT_EQ(f.time.now, 0) << c.name;
        EXPECT_TRUE(f.time.sleeps.empty()) << c.name;
    }
}

// The player runs as process 30 but cannot set full screen itself, so the hand-off asks the window
// manager for its normal window 3 and not for its dialog 4.
TEST(FullScreenHandOff, AsksTheWindowManagerWhenThePlayerCannot) {
    HandOffFixture f;
    // A player without the full-screen property; its window, and a dialog of it.
    f.AddPlayer("org.mpris.MediaPlayer2.totem", "file:///disc/Video/lighthouse.avi", false, 30);
    f.windows.windowManager = true;
    f.windows.clients = {Window(1, 10, "notes.txt - Editor"), Window(3, 30, "Player"),
                         Window(4, 30, "Preferences", false)};
    const FullScreenResult r = f.Run();
    EXPECT_EQ(r.outcome, FullScreenOutcome::WindowConfirmed);
    EXPECT_EQ(f.windows.fullScreenRequests, std::vector<WindowId>{3});
    EXPECT_LE(r.confirmedAfterMs, f.limits.confirmStepMs);
    // Looked at once more about a second later, then done.
    EXPECT_GE(f.time.now, 1000);
    // After confirming, one more look about a second later must still see it, bounding the end
    // between 1000 ms and two confirm steps beyond.
    EXPECT_LE(f.time.now, 1000 + 2 * f.limits.confirmStepMs);
}

// The hook undoes the full-screen state of window 3 once, after 300 ms; the hand-off must notice
// at a later look and ask again, giving two requests for the same window.
TEST(FullScreenHandOff, AsksAgainWhenThePlayerUndidTheRequest) {
    HandOffFixture f;
    f.windows.windowManager = true;
    f.windows.clients = {Window(3, 20, "lighthouse.avi - Player")};
    bool undone = false;
    f.windows.onLook = [&] {
        if (!undone && f.time.now >= 300 && f.windows.fullScreen.count(3)) {
            f.windows.fullScreen.erase(3);
            undone = true;
        }
    };
    const FullScreenResult r = f.Run();
    EXPECT_TRUE(undone);
    EXPECT_EQ(r.outcome, FullScreenOutcome::WindowConfirmed);
    EXPECT_EQ(f.windows.fullScreenRequests, (std::vector<WindowId>{3, 3}));
    EXPECT_LE(f.time.now, f.limits.boundMs);
}

// The list taken at Play saw a window manager; removing it before Run shows the hand-off checks
// again when it runs and then neither reads the client list nor requests anything.
TEST(FullScreenHandOff, LooksForTheWindowManagerAtTheTimeItAsks) {
    HandOffFixture f;
    f.windows.clients = {Window(3, 20, "Player")};
    f.windows.windowManager = true;
    SnapshotWindows(f.windows, f.record);
    EXPECT_TRUE(f.record.snapshotTaken);
    // Gone by the time the timer fires: nothing is asked of it.
    f.windows.windowManager = false;
    const int reads = f.windows.clientListReads;
    const FullScreenResult r = f.Run();
    EXPECT_EQ(r.outcome, FullScreenOutcome::NothingToAsk);
    EXPECT_EQ(f.windows.clientListReads, reads);
    EXPECT_TRUE(f.windows.fullScreenRequests.empty());
}

}  // namespace

// ---- Players matched by their process, and the compositor's windows

TEST(FullScreenHandOff, APlayerThatNamesNoFileIsOursByItsProcess) {
    // A player naming no file is matched by its process alone: asked only when the URL is empty
    // and its process is Play's 20, and the outcome is PlayerConfirmed exactly when it was asked.
    struct Case {
        const char* name;
        std::string url;
        rvt::platform::ProcessId pid;
        bool asked;
    };
    for (const Case& c : {Case{"empty address, our process", "", 20, true},
                          Case{"empty address, another process", "", 30, false},
                          Case{"another file, our process", "file:///disc/Video/other.avi", 20, false}}) {
        HandOffFixture f;
        f.AddPlayer("org.mpris.MediaPlayer2.player", c.url, true, c.pid);
        const FullScreenResult r = f.Run();
        EXPECT_EQ(f.players.players["org.mpris.MediaPlayer2.player"].state.fullscreen, c.asked) << c.name;
        EXPECT_EQ(r.outcome == FullScreenOutcome::PlayerConfirmed, c.asked) << c.name;
    }
}

// D-Bus activation starts a player whose process Play never saw: it is ours
// once it owns the activated name, when it started after Play; one the
// viewer already had running is left alone.
TEST(FullScreenHandOff, AnActivatedPlayerIsOursWhenItStartedAfterPlay) {
    // Play's start is unknown and it activated a bus name; Play happened 8 s before the hand-off,
    // so an owner aged 7000 ms started after Play and one aged 60000 ms before.
    for (const bool startedAfterPlay : {true, false}) {
        HandOffFixture f;
        f.record.started.clear();
        f.record.startedUnknown = true;
        f.record.activated = {"org.example.Player"};
        f.record.playedAtMs = -8000;  // the hand-off starts 8 s after Play
        f.players.available = true;
        f.players.owners["org.example.Player"] = 60;
        f.shell.ages[60] = startedAfterPlay ? 7000 : 60000;
        f.AddPlayer("org.mpris.MediaPlayer2.example", "", true, 60);
        f.compositor.available = true;
        // The compositor entry holds the owning process, a flag that is false for dialogs, as in
        // the entries below, and its full-screen state, which starts false.
        f.compositor.windows["{w}"] = {60, true, false};
        f.Run();
        EXPECT_EQ(f.players.players["org.mpris.MediaPlayer2.example"].state.fullscreen, startedAfterPlay);
        // Nor are its windows asked for.
        if (!startedAfterPlay) {
            EXPECT_TRUE(f.compositor.requests.empty());
        }
    }
}

// With no player on the bus, the compositor is asked using only Play's process list; only the
// normal window of process 20 goes full screen, and confirmation ends it well before 2 s.
TEST(FullScreenHandOff, AsksTheCompositorForTheNativeWindowsOfOurProcesses) {
    HandOffFixture f;
    f.record.started = {20};
    f.compositor.available = true;
    f.compositor.windows["{ours}"] = {20, true, false};
    f.compositor.windows["{dialog}"] = {20, false, false};
    f.compositor.windows["{other}"] = {30, true, false};
    const FullScreenResult r = f.Run();
    EXPECT_EQ(r.outcome, FullScreenOutcome::WindowConfirmed);
    EXPECT_TRUE(f.compositor.windows["{ours}"].fullScreen);
    EXPECT_FALSE(f.compositor.windows["{dialog}"].fullScreen);
    EXPECT_FALSE(f.compositor.windows["{other}"].fullScreen);
    for (const auto& pids : f.compositor.requests) EXPECT_EQ(pids, std::vector<rvt::platform::ProcessId>{20});
    EXPECT_LT(f.time.now, 2000) << "confirmed, not waited out";
}

// The compositor accepts but never changes the window, so the hand-off keeps checking and runs out
// of time within the bound.
TEST(FullScreenHandOff, ACompositorThatDoesNotHonourTheRequestIsNotTakenAtItsWord) {
    HandOffFixture f;
    f.compositor.available = true;
    f.compositor.honour = false;
    f.compositor.windows["{ours}"] = {20, true, false};
    const FullScreenResult r = f.Run();
    EXPECT_EQ(r.outcome, FullScreenOutcome::OutOfTime);
    EXPECT_LE(f.time.now, f.limits.boundMs);
}
