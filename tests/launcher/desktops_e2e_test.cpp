// End to end on the desktops viewers run, started headless: GNOME's
// compositor on Wayland and on X11, KDE's compositor on Wayland, each with a
// private session bus and one of the desktop's usual players as the video's
// default application. The built launcher runs through the X server (as on
// any of these desktops), Play is clicked, and after the hand-off the
// player's full screen is read from the window system or from the player:
//  - X11 and XWayland windows: _NET_WM_STATE_FULLSCREEN, covering the screen;
//  - native windows under KDE's compositor: its scripting's window.fullScreen
//    and the window's size;
//  - native windows under GNOME's compositor, which tells no client about
//    other windows: the player's own word, MPRIS Fullscreen, or for mpv its
//    full-screen state and the size of the surface the compositor gave it.
// Every process the test started, and every one they started, ends with it.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <set>
#include <sstream>

#include "Desktops.h"


namespace {

using namespace rvt::desktops;

struct Cell {
    const char* name;
    Desktop desktop;
    Player player;
    Evidence evidence;
};

std::ostream& operator<<(std::ostream& os, const Cell& c) { return os << c.name; }

class DesktopFullScreen : public ::testing::TestWithParam<Cell> {};

TEST_P(DesktopFullScreen, PlayEndsInAFullScreenMovie) {
    const Cell& c = GetParam();
    DesktopSession s(c.desktop);
    ASSERT_TRUE(s.Ready()) << s.Failure();
    const std::string cold = WarmUp(s, c.player);
    ASSERT_TRUE(cold.empty()) << cold;
    UsePlayer(s, c.player);
    Launcher launcher(s);
    const std::string failure = launcher.StartAndClickPlay();
    ASSERT_TRUE(failure.empty()) << failure;
    ASSERT_TRUE(launcher.process.waitForFinished(30000)) << "the launcher did not end";
    const qint64 ended = launcher.clicked.elapsed();
    const std::string output = launcher.process.readAll().toStdString();
    EXPECT_EQ(launcher.process.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(launcher.process.exitCode(), 0) << output;
    std::printf("%s: the launcher ended %lld ms after the click\n", c.name, static_cast<long long>(ended));
    // Eight seconds, then at most about three for the player (and the exit
    // of a program on a busy machine).
    EXPECT_GE(ended, 7500);
    EXPECT_LE(ended, 15000);

    // The player's own request may reach the window system a moment later.
    bool full = false;
    std::string seen;
    WaitFor([&] { return (seen = Look(s, c.evidence, &full)), full; }, 5000);
    EXPECT_TRUE(full) << c.name << ": the movie is not full screen; seen:\n" << seen << "launcher: " << output;
}

INSTANTIATE_TEST_SUITE_P(
    Launcher, DesktopFullScreen,
    ::testing::Values(Cell{"GnomeWaylandTotem", Desktop::GnomeWayland, Player::Totem, Evidence::X11State},
                      Cell{"GnomeWaylandCelluloid", Desktop::GnomeWayland, Player::Celluloid, Evidence::Mpris},
                      Cell{"GnomeWaylandHaruna", Desktop::GnomeWayland, Player::Haruna, Evidence::X11State},
                      Cell{"GnomeWaylandMpv", Desktop::GnomeWayland, Player::Mpv, Evidence::MpvState},
                      Cell{"KdeWaylandTotem", Desktop::KdeWayland, Player::Totem, Evidence::KWinScript},
                      Cell{"KdeWaylandCelluloid", Desktop::KdeWayland, Player::Celluloid, Evidence::KWinScript},
                      Cell{"KdeWaylandHaruna", Desktop::KdeWayland, Player::Haruna, Evidence::KWinScript},
                      Cell{"KdeWaylandMpv", Desktop::KdeWayland, Player::Mpv, Evidence::KWinScript},
                      Cell{"GnomeX11Totem", Desktop::GnomeX11, Player::Totem, Evidence::X11State},
                      Cell{"GnomeX11Celluloid", Desktop::GnomeX11, Player::Celluloid, Evidence::X11State},
                      Cell{"GnomeX11Haruna", Desktop::GnomeX11, Player::Haruna, Evidence::X11State},
                      Cell{"GnomeX11Mpv", Desktop::GnomeX11, Player::Mpv, Evidence::X11State}),
    [](const ::testing::TestParamInfo<Cell>& p) { return std::string(p.param.name); });

}  // namespace

int main(int argc, char** argv) {
    // Whatever the players leave behind becomes ours to end.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
