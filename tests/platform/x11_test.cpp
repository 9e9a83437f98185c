/*
 * Exercises X11DesktopWindows against real Qt windows on the X server: exact-title lookup with a
 * WM_NAME fallback, moving the focus and sending synthetic keys, listing managed client windows,
 * and full-screen requests. ShowWindow puts each KeyRecorder in its own spot and waits until it is
 * exposed, and KeyRecorder logs every key press so a test can tell which window a synthetic key
 * reached. X changes land asynchronously, so lookups poll through WaitFor and FindSoon instead of
 * checking once. g_withWindowManager tells whether a window manager runs, and several tests take a
 * different branch without one. Window properties are changed from outside by running xprop.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QKeyEvent>
#include <QProcess>
#include <QWindow>
#include <QWidget>
#include <cstdlib>
#include <memory>
#include <vector>

#include "TestSupport.h"
#include "platform/Services.h"
#include "platform/X11Windows.h"
#include "testsupport/X11TestMain.h"

using namespace rvt::platform;
using rvt::test::WaitFor;

namespace {

struct KeyRecorder : QWidget {
    // Key code and modifiers of each press, in arrival order.
    std::vector<std::pair<int, Qt::KeyboardModifiers>> presses;
    explicit KeyRecorder(const QString& title) {
        setWindowTitle(title);
        resize(200, 120);
    }
    void keyPressEvent(QKeyEvent* e) override { presses.emplace_back(e->key(), e->modifiers()); }
    // Accepts Return or keypad Enter; the modifiers are tested as a mask, so other held modifiers
    // do not spoil a match.
    bool GotAltReturn() const {
        for (const auto& [key, mods] : presses)
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && (mods & Qt::AltModifier)) return true;
        return false;
    }
};

std::unique_ptr<KeyRecorder> ShowWindow(const QString& title) {
    // Shared by every test in the process, so windows keep moving to fresh spots across tests.
    static int placed = 0;
    auto w = std::make_unique<KeyRecorder>(title);
    // Side by side: a covered window would never be exposed.
    w->move(10 + (placed % 4) * 250, 10 + (placed / 4 % 4) * 180);
    ++placed;
    w->show();
    // A window that never appears fails the test here but is still returned.
    EXPECT_TRUE(WaitFor([&] { return w->windowHandle() && w->windowHandle()->isExposed(); }));
    return w;
}

// Finding is a single look; a window mapped a moment ago may not be listed yet.
WindowId FindSoon(X11DesktopWindows& x, const std::string& title, WindowId expected) {
    WindowId found = 0;
    // Polls for up to 5000 ms and returns the last lookup, so after a timeout the caller's check
    // sees the mismatching id; with expected 0 it waits for a window to vanish.
    WaitFor([&] { return (found = x.FindWindowByTitle(title)) == expected; }, 5000);
    return found;
}

// Runs xprop to completion; only a zero exit code counts as success.
bool Xprop(const QStringList& args) { return QProcess::execute("xprop", args) == 0; }

TEST(X11Windows, TheEnvironmentIsAsConfigured) {
    X11DesktopWindows x;
    EXPECT_TRUE(x.Available());
    // The detection must agree with how the test environment was set up.
    EXPECT_EQ(x.WindowManagerRunning(), g_withWindowManager);
}

TEST(X11Windows, FindsTopLevelWindowsByTheirWholeTitleOnly) {
    X11DesktopWindows x;
    auto wmp = ShowWindow("Windows Media Player");
    auto longer = ShowWindow("Windows Media Player 2");
    auto lower = ShowWindow("windows media player");
    // The literal is split so the "c" after the hex escape is not read as another hex digit.
    auto unicode = ShowWindow(QString::fromUtf8("Pel\xC3\xAD"
                                                "cula \xE2\x80\x93 \xC3\x9C"));

    EXPECT_EQ(FindSoon(x, "Windows Media Player", WindowId(wmp->winId())), WindowId(wmp->winId()));
    EXPECT_EQ(FindSoon(x, "windows media player", WindowId(lower->winId())), WindowId(lower->winId()));
    EXPECT_EQ(FindSoon(x,
                       "Pel\xC3\xAD"
                       "cula \xE2\x80\x93 \xC3\x9C",
                       WindowId(unicode->winId())),
              WindowId(unicode->winId()));
    // A prefix, a trailing space, the empty title and another letter case all find nothing; 0
    // means no window.
    for (const char* absent : {"Windows Media", "Windows Media Player ", "", "WINDOWS MEDIA PLAYER"})
        EXPECT_EQ(x.FindWindowByTitle(absent), 0u) << absent;

    // Destroying the widget unmaps its window; FindSoon then waits for it to drop out of the
    // lookup.
    longer.reset();
    EXPECT_EQ(FindSoon(x, "Windows Media Player 2", 0), 0u) << "a closed window is gone";
}

TEST(X11Windows, ReadsWmNameWhereTheUtf8TitleIsMissing) {
    X11DesktopWindows x;
    auto fresh = ShowWindow("Fresh title");
    auto legacy = ShowWindow("Legacy title");
    const QString freshId = QString::number(fresh->winId());
    const QString legacyId = QString::number(legacy->winId());
    ASSERT_EQ(FindSoon(x, "Fresh title", WindowId(fresh->winId())), WindowId(fresh->winId()));
    ASSERT_EQ(FindSoon(x, "Legacy title", WindowId(legacy->winId())), WindowId(legacy->winId()));

    // The UTF-8 title wins over a different WM_NAME...
    ASSERT_TRUE(Xprop({"-id", freshId, "-f", "WM_NAME", "8s", "-set", "WM_NAME", "Stale"}));
    // ...and WM_NAME (Latin-1) counts where there is no UTF-8 title.
    ASSERT_TRUE(Xprop({"-id", legacyId, "-remove", "_NET_WM_NAME"}));
    // xprop stores its argument's bytes as they are; a fixed command line
    // hands it the Latin-1 byte.
    const std::string setLatin1 =
        "xprop -id " + legacyId.toStdString() + " -f WM_NAME 8s -set WM_NAME \"$(printf 'Caf\\351')\"";
    // Run through the shell so printf supplies the raw byte; the lookup below uses the UTF-8
    // spelling of the same title, so WM_NAME must be converted from Latin-1 before comparing.
    ASSERT_EQ(std::system(setLatin1.c_str()), 0);

    EXPECT_EQ(FindSoon(x, "Caf\xC3\xA9", WindowId(legacy->winId())), WindowId(legacy->winId()));
    // Fresh still has its UTF-8 title, so its WM_NAME of "Stale" is never consulted.
    EXPECT_EQ(x.FindWindowByTitle("Stale"), 0u);
    EXPECT_EQ(x.FindWindowByTitle("Fresh title"), WindowId(fresh->winId()));
}

TEST(X11Windows, AltReturnReachesThePlayerWhileAnotherWindowHadTheFocus) {
    X11DesktopWindows x;
    auto player = ShowWindow("Windows Media Player");
    auto ours = ShowWindow("Kelpa launching system V1.1");
    ours->activateWindow();
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == ours.get(); }))
        << "the launcher's window must hold the focus first";

    const WindowId id = FindSoon(x, "Windows Media Player", WindowId(player->winId()));
    ASSERT_EQ(id, WindowId(player->winId()));
    // The hand-off as the launcher does it.
    EXPECT_TRUE(x.SetForegroundWindow(id));
    // Lets Qt handle the focus change before any key is sent.
    ProcessMessages();
    // Alt down, Return down, Return up, Alt up; the last argument marks the release.
    x.KeybdEvent(id, VK_MENU, false);
    x.KeybdEvent(id, VK_RETURN, false);
    x.KeybdEvent(id, VK_RETURN, true);
    x.KeybdEvent(id, VK_MENU, true);

    EXPECT_TRUE(WaitFor([&] { return player->GotAltReturn(); }, 3000));
    // Proves the keys followed the hand-off rather than the old focus.
    EXPECT_TRUE(ours->presses.empty()) << "no key may reach the window that had the focus";
}

TEST(X11Windows, BadWindowsAndKeysAreHarmless) {
    X11DesktopWindows x;
    EXPECT_FALSE(x.SetForegroundWindow(0));
    // An id that no window has.
    EXPECT_FALSE(x.SetForegroundWindow(0x7FFFFFF));  // no such window
    auto w = ShowWindow("Hidden later");
    const WindowId id = WindowId(w->winId());
    w->hide();
    WaitFor([&] { return !w->isVisible(); });
    // Shortens the wait for the focus so the expected failure comes quickly.
    x.focusWaitMs = 100;
    EXPECT_FALSE(x.SetForegroundWindow(id)) << "a hidden window is not brought back";
    // Passes as long as nothing breaks; there is nothing to observe.
    x.KeybdEvent(id, 0xFFFF, false);  // no key for this code: nothing is sent
    ProcessMessages();
}

// Unlike the hand-off test, no SetForegroundWindow comes first, so the player never holds the
// focus.
TEST(X11Windows, KeysGoNowhereWhileTheFocusIsElsewhere) {
    X11DesktopWindows x;
    auto player = ShowWindow("Player without the focus");
    auto ours = ShowWindow("Focused window");
    ours->activateWindow();
    ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == ours.get(); }));
    const WindowId target = WindowId(player->winId());
    x.KeybdEvent(target, VK_MENU, false);
    x.KeybdEvent(target, VK_RETURN, false);
    x.KeybdEvent(target, VK_RETURN, true);
    x.KeybdEvent(target, VK_MENU, true);
    // A key that is sent arrives within milliseconds; give it ample time.
    WaitFor([&] { return !ours->presses.empty() || !player->presses.empty(); }, 500);
    EXPECT_TRUE(ours->presses.empty());
    EXPECT_TRUE(player->presses.empty());
}

// Linear search; the pointer refers into the vector and is good only while that list is unchanged.
const ClientWindow* Listed(const std::vector<ClientWindow>& list, WindowId id) {
    for (const ClientWindow& c : list)
        if (c.id == id) return &c;
    return nullptr;
}

TEST(X11Windows, ListsManagedWindowsWithTheirProcessAndKind) {
    X11DesktopWindows x;
    auto plain = ShowWindow("Plain window");
    // Parented to plain, so the dialog is a transient window of it.
    QDialog dialog(plain.get());
    dialog.setWindowTitle("A question");
    dialog.show();
    ASSERT_TRUE(WaitFor([&] { return dialog.windowHandle() && dialog.windowHandle()->isExposed(); }));
    if (!g_withWindowManager) {
        EXPECT_TRUE(x.ClientWindows().empty()) << "only a window manager lists windows";
        return;
    }
    std::vector<ClientWindow> list;
    // Rereads the whole list until both windows have been picked up.
    ASSERT_TRUE(WaitFor([&] {
        list = x.ClientWindows();
        return Listed(list, WindowId(plain->winId())) && Listed(list, WindowId(dialog.winId()));
    }));
    const ClientWindow* p = Listed(list, WindowId(plain->winId()));
    // Both windows belong to this test process.
    EXPECT_EQ(p->pid, ProcessId(::getpid()));
    EXPECT_EQ(p->title, "Plain window");
    EXPECT_TRUE(p->normal);
    EXPECT_FALSE(Listed(list, WindowId(dialog.winId()))->normal) << "a dialog is never a candidate";
}

TEST(X11Windows, FullScreenIsAskedOfTheWindowManagerAndConfirmed) {
    X11DesktopWindows x;
    auto w = ShowWindow("To be full screen");
    const WindowId id = WindowId(w->winId());
    EXPECT_FALSE(x.IsFullScreen(id));
    if (!g_withWindowManager) {
        // Without a window manager the state alone says nothing: the window
        // must also cover the screen.
        const QString hex = QString::number(id);
        // The fullscreen atom is set directly, as a 32-bit atom list, without any window manager
        // acting on it.
        ASSERT_TRUE(
            Xprop({"-id", hex, "-f", "_NET_WM_STATE", "32a", "-set", "_NET_WM_STATE", "_NET_WM_STATE_FULLSCREEN"}));
        EXPECT_FALSE(x.IsFullScreen(id));
        // Once the geometry matches the primary screen, the state and the coverage agree.
        w->setGeometry(QGuiApplication::primaryScreen()->geometry());
        EXPECT_TRUE(WaitFor([&] { return x.IsFullScreen(id); }));
        return;
    }
    // With a window manager present, the request goes through it instead of through xprop.
    ASSERT_TRUE(x.RequestFullScreen(id));
    EXPECT_TRUE(WaitFor([&] { return x.IsFullScreen(id); }));
    EXPECT_TRUE(WaitFor([&] { return w->isFullScreen(); })) << "the window itself sees it too";
}

}  // namespace
