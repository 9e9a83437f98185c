// End to end under a private Xvfb managed by openbox, with the real dialogs:
// the built editor started in an empty folder and used with XTest input, as a
// user would. Every step waits, with a bound, until the window it acts on is
// ready: mapped, managed, focused and painted.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <string>

#include "TestFiles.h"
#include "XSession.h"

namespace rvt::editor::test {
namespace {

const char* const kMainTitle = "ZIV Idivove for 'Kelpa launching system'";

// Places in the main window's client area.
constexpr int kSaveX = 228, kSaveY = 372;           // "&Save"
constexpr int kTitleX = 148, kTitleY = 76;          // the title field
constexpr int kVideoBrowseX = 224, kVideoBrowseY = 124;  // the video's "..."
constexpr int kAboutX = 124, kAboutY = 13;          // "&About" on the tool bar
constexpr int kMovieInfoX = 150, kMovieInfoY = 96;  // "Movie Informations"
// In the movie information window: the disc number's field.
constexpr int kDiscNumberX = 195, kDiscNumberY = 154;

const char* ScratchBase() {
    std::filesystem::create_directories(RVT_X11_SCRATCH);
    return RVT_X11_SCRATCH;
}

class EditorOnX11 : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(x.Ready()) << x.Failure();
        std::filesystem::create_directories(disc);
        editor = x.Start({RVT_INICREATOR_PATH}, disc, log);
        main = x.WaitReady(editor, kMainTitle);
        ASSERT_NE(main, 0u) << "the main window is not ready";
    }
    void TearDown() override {
        if (HasFailure()) {
            const std::string shot = std::string(ScratchBase()) + "/" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png";
            x.Screenshot(shot);
            std::cerr << "screen: " << shot << "\neditor output:\n" << ReadBytes(log) << "\n";
        }
        XSession::Stop(editor);
    }

    // Shows a secondary window with a button of the main window.
    XWindow Show(int x0, int y0, const std::string& title) {
        x.Click(main, x0, y0);
        return x.WaitReady(editor, title);
    }

    rvt::test::ScopedEnv tmpdir_{"TMPDIR", ScratchBase()};
    TempDir dir;
    const std::string disc = dir / "disc";
    const std::string log = dir / "editor.log";
    XSession x{dir / "session"};
    pid_t editor = -1;
    XWindow main = 0;
};

TEST_F(EditorOnX11, SaveFromAFreshEditorWritesTheSixteenLines) {
    x.Click(main, kSaveX, kSaveY);
    const XWindow dialog = x.WaitReady(editor, "Save As");
    ASSERT_NE(dialog, 0u) << "no save dialog ready";

    // The name field has the focus with "rvt" proposed; a name without an
    // extension gets ".ini".
    x.Key("ctrl+a");
    x.Type("mydisc");
    x.Key("Return");

    const std::string file = disc + "/mydisc.ini";
    ASSERT_TRUE(WaitUntil([&] { return ReadBytes(file).size() == kFreshFile.size(); }, 20s)) << ReadBytes(file);
    EXPECT_EQ(ReadBytes(file), kFreshFile);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(disc), {}), 1);
}

// However the window manager closes the about window, the main window works
// again: "Movie Informations" opens its window.
class AboutClosedByTheWindowManager : public EditorOnX11, public ::testing::WithParamInterface<bool> {};

TEST_P(AboutClosedByTheWindowManager, EnablesTheMainWindowAgain) {
    const XWindow about = Show(kAboutX, kAboutY, "About");
    ASSERT_NE(about, 0u) << "the about window is not ready";
    if (GetParam()) {
        x.Key("alt+F4");
    } else {
        x.RequestClose(about);
    }
    ASSERT_TRUE(WaitUntil([&] { return x.WindowsOf(editor, "About").empty(); }, 10s)) << x.Describe(about);
    ASSERT_TRUE(WaitUntil([&] { return x.Focused(main); }, 10s)) << x.Describe(main);
    EXPECT_NE(Show(kMovieInfoX, kMovieInfoY, "Movie informations"), 0u) << "the main window does not react";
}

INSTANTIATE_TEST_SUITE_P(Ways, AboutClosedByTheWindowManager, ::testing::Bool(),
                         [](const auto& p) { return std::string(p.param ? "AltF4" : "CloseRequest"); });

// A click on the main window's title bar makes it the active window, yet the
// window it shows stays above it.
struct Secondary {
    const char* name;
    int x, y;  // its button on the main window
    const char* title;
};

std::ostream& operator<<(std::ostream& os, const Secondary& s) { return os << s.name; }

class SecondaryWindow : public EditorOnX11, public ::testing::WithParamInterface<Secondary> {};

TEST_P(SecondaryWindow, StaysAboveTheMainWindow) {
    const Secondary& s = GetParam();
    const XWindow w = Show(s.x, s.y, s.title);
    ASSERT_NE(w, 0u) << s.title << " is not ready";
    const auto above = [&] {
        const auto order = x.Stacking();
        const auto m = std::find(order.begin(), order.end(), main);
        const auto o = std::find(order.begin(), order.end(), w);
        return m != order.end() && o != order.end() && o > m;
    };
    EXPECT_TRUE(above());

    x.ClickTitleBar(main);
    ASSERT_TRUE(WaitUntil([&] { return x.ActiveWindow() == main; }, 10s)) << x.Describe(main);
    EXPECT_TRUE(above());
    EXPECT_EQ(x.WindowsOf(editor, s.title).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Windows, SecondaryWindow,
                         ::testing::Values(Secondary{"MovieInformation", kMovieInfoX, kMovieInfoY,
                                                     "Movie informations"},
                                           Secondary{"About", kAboutX, kAboutY, "About"}),
                         [](const auto& p) { return std::string(p.param.name); });

// Captions of a wider face than the windows were laid out for stay inside
// them: the about window's last line ends before the window's edge, and the
// Mediaplayer full-screen box leaves its frame whole.
TEST_F(EditorOnX11, CaptionsStayInsideTheirFrameAndWindow) {
    // The right edge of the Mediaplayer option's frame, along the box's row.
    for (int y = 150; y <= 200; ++y) EXPECT_NE(x.Pixel(main, 440, y), 0u) << "frame broken at " << y;

    const XWindow about = Show(kAboutX, kAboutY, "About");
    ASSERT_NE(about, 0u) << "the about window is not ready";
    const auto yellow = [](unsigned rgb) {
        return (rgb >> 16) > 0xC0 && ((rgb >> 8) & 0xFF) > 0xC0 && (rgb & 0xFF) < 0x80;
    };
    for (int y = 140; y <= 160; ++y) {
        for (int x0 = 287; x0 < 295; ++x0) EXPECT_FALSE(yellow(x.Pixel(about, x0, y))) << x0 << ", " << y;
    }
}

// The message box takes the focus from the field, whose text names an item of
// its list: one message all the same.
TEST_F(EditorOnX11, ADiscNumberAboveTheCountShowsOneMessage) {
    const XWindow info = Show(kMovieInfoX, kMovieInfoY, "Movie informations");
    ASSERT_NE(info, 0u) << "the movie information window is not ready";
    x.Click(info, kDiscNumberX, kDiscNumberY);
    x.Key("ctrl+a");
    x.Type("5");
    ASSERT_NE(x.WaitReady(editor, "Error"), 0u) << "no message";
    x.Key("Return");
    EXPECT_TRUE(WaitUntil([&] { return x.WindowsOf(editor, "Error").empty() && x.Focused(info); }, 10s))
        << x.WindowsOf(editor, "Error").size() << " message boxes left";
}

// Started with a file as its argument, from another folder: the video picked
// through the dialog is stored relative to the file's folder, Save writes back
// into that file without asking for a name, and nothing lands where it started.
TEST_F(EditorOnX11, StartedWithAFileTheEditorWorksInItsFolderAndSavesBackIntoIt) {
    XSession::Stop(editor);
    const std::string file = dir / "my disc/rvt.ini";
    const std::string opened = Descriptor("1", "0");
    WriteBytes(file, opened);
    WriteBytes(dir / "my disc/video/film.mp4", "");
    const std::string elsewhere = dir / "elsewhere";
    std::filesystem::create_directories(elsewhere);
    editor = x.Start({RVT_INICREATOR_PATH, file}, elsewhere, log);
    main = x.WaitReady(editor, kMainTitle);
    ASSERT_NE(main, 0u) << "the main window is not ready";

    // The video's "...": a name typed into the dialog is found in the file's
    // folder, where the dialog opens.
    x.Click(main, kVideoBrowseX, kVideoBrowseY);
    ASSERT_NE(x.WaitReady(editor, "Open"), 0u) << "no open dialog ready";
    x.Type("video/film.mp4");
    x.Key("Return");
    ASSERT_TRUE(WaitUntil([&] { return x.WindowsOf(editor, "Open").empty() && x.Focused(main); }, 10s));
    // The dialog's modal loop has ended: the main window takes input again.
    ASSERT_TRUE(x.Settled(main));

    // The title field (Edit1, at 80, 64 and 137 x 24): type over it, then Save.
    x.Click(main, kTitleX, kTitleY);
    x.Key("ctrl+a");
    x.Type("Saved back");
    x.Click(main, kSaveX, kSaveY);

    const std::size_t line3 = opened.find("\r\n", opened.find("\r\n") + 2);
    const std::string expected = "Saved back\r\nvideo\\film.mp4" + opened.substr(line3);
    EXPECT_TRUE(WaitUntil([&] { return ReadBytes(file) == expected; }, 20s)) << ReadBytes(file);
    // No dialog asked for a name, and nothing was written where it started.
    EXPECT_EQ(x.WindowsOf(editor, "Save As").size(), 0u);
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
    std::filesystem::create_directories(RVT_E2E_SHOTS);
    x.Screenshot(RVT_E2E_SHOTS "/file-argument.png");
}

// Under a German locale the platform's dialogs and boxes speak German, while
// the editor's own windows and messages keep their designed texts.
TEST_F(EditorOnX11, UnderAGermanLocaleThePlatformsDialogsSpeakGerman) {
    XSession::Stop(editor);
    editor = x.Start({RVT_INICREATOR_PATH}, disc, log, {"LANG=de_DE.UTF-8"});
    main = x.WaitReady(editor, kMainTitle);
    ASSERT_NE(main, 0u) << "the main window is not ready under its designed title";
    std::filesystem::create_directories(RVT_E2E_SHOTS);

    x.Click(main, kSaveX, kSaveY);
    ASSERT_NE(x.WaitReady(editor, "Speichern unter"), 0u) << "no German save dialog";
    x.Screenshot(RVT_E2E_SHOTS "/german-save-dialog.png");
    x.Key("Escape");
    ASSERT_TRUE(WaitUntil([&] { return x.WindowsOf(editor, "Speichern unter").empty() && x.Focused(main); }, 10s));
    ASSERT_TRUE(x.Settled(main));

    const XWindow info = Show(kMovieInfoX, kMovieInfoY, "Movie informations");
    ASSERT_NE(info, 0u) << "the movie information window is not ready";
    x.Click(info, kDiscNumberX, kDiscNumberY);
    x.Key("ctrl+a");
    x.Type("5");
    ASSERT_NE(x.WaitReady(editor, "Fehler"), 0u) << "no German error box";
    x.Screenshot(RVT_E2E_SHOTS "/german-error-box.png");
    x.Key("Return");
    EXPECT_TRUE(WaitUntil([&] { return x.WindowsOf(editor, "Fehler").empty(); }, 10s));
    EXPECT_TRUE(std::filesystem::is_empty(disc));
}

}  // namespace
}  // namespace rvt::editor::test
