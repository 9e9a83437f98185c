// Which display the programs open: X11 whenever there is an X display,
// Wayland natively only without one, and a message with exit status 1 when
// there is neither.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <set>
#include <string>

#include "platform/DisplayChoice.h"

using rvt::platform::ChooseDisplay;
using rvt::platform::DisplayFacts;

namespace {

struct ChoiceCase {
    const char* name;
    std::string environment;             // $QT_QPA_PLATFORM
    bool x11, wayland;                   // reachable
    std::set<std::string> platforms;     // what the toolkit can open
    std::string platform;                // chosen; empty with a problem
    std::string problemPart;             // in the problem, when there is none
};

std::ostream& operator<<(std::ostream& os, const ChoiceCase& c) { return os << c.name; }

class ChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ChoiceTest, FollowsTheRule) {
    const ChoiceCase& c = GetParam();
    DisplayFacts facts;
    facts.environmentPlatform = c.environment;
    facts.x11 = c.x11;
    facts.x11Problem = "DISPLAY is not set";
    facts.wayland = c.wayland;
    facts.waylandProblem = "no Wayland display at /run/user/1000/wayland-0 (No such file or directory)";
    facts.hasPlatform = [&](const std::string& name) { return c.platforms.count(name) != 0; };
    const auto choice = ChooseDisplay(facts);
    EXPECT_EQ(choice.platform, c.platform);
    if (c.platform.empty()) {
        EXPECT_NE(choice.problem.find(c.problemPart), std::string::npos) << choice.problem;
    } else {
        EXPECT_EQ(choice.problem, "");
    }
}

const std::set<std::string> kInstalled = {"xcb", "wayland", "wayland-egl", "offscreen"};
const std::set<std::string> kDisc = {"xcb", "wayland"};

INSTANTIATE_TEST_SUITE_P(
    Display, ChoiceTest,
    ::testing::Values(
        ChoiceCase{"X11", "", true, false, kInstalled, "xcb", ""},
        ChoiceCase{"X11OnAWaylandSession", "", true, true, kInstalled, "xcb", ""},
        ChoiceCase{"X11OverAWaylandFirstList", "wayland;xcb", true, true, kInstalled, "xcb", ""},
        ChoiceCase{"X11KeepsItsOptions", "xcb:nograb", true, false, kInstalled, "xcb:nograb", ""},
        ChoiceCase{"X11OverAPlatformTheDiscLacks", "offscreen", true, false, kDisc, "xcb", ""},
        ChoiceCase{"WaylandWithoutX", "", false, true, kDisc, "wayland", ""},
        ChoiceCase{"WaylandAsTheEnvironmentNamesIt", "wayland-egl", false, true, kInstalled, "wayland-egl", ""},
        ChoiceCase{"WaylandWithoutItsPlugin", "", false, true, {"xcb"}, "", "Wayland platform"},
        ChoiceCase{"ScreenlessPlatformAskedFor", "offscreen", false, false, kInstalled, "offscreen", ""},
        ChoiceCase{"ScreenlessPlatformTheDiscLacks", "offscreen", false, false, kDisc, "", "DISPLAY is not set"},
        ChoiceCase{"Nothing", "", false, false, kInstalled, "", "no Wayland display at"}));

TEST(Display, TheCommandLineDecidesWhenItNamesAPlatform) {
    DisplayFacts facts;
    facts.commandLinePlatform = true;
    const auto choice = ChooseDisplay(facts);
    EXPECT_EQ(choice.platform, "");
    EXPECT_EQ(choice.problem, "");
}

// A Wayland display is a socket that accepts connections; a stale socket
// file or a plain file is none.
TEST(Display, ProbesTheSockets) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string live = dir.filePath(QStringLiteral("live")).toStdString();
    const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", live.c_str());
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(server, 1), 0);

    const QByteArray saved[] = {qgetenv("DISPLAY"), qgetenv("WAYLAND_DISPLAY"), qgetenv("XDG_RUNTIME_DIR")};
    qunsetenv("DISPLAY");
    qputenv("WAYLAND_DISPLAY", QByteArray::fromStdString(live));
    auto facts = rvt::platform::ProbeDisplays({}, [](const std::string&) { return true; });
    EXPECT_FALSE(facts.x11);
    EXPECT_EQ(facts.x11Problem, "DISPLAY is not set");
    EXPECT_TRUE(facts.wayland);

    ::close(server);  // the socket file stays, with nobody listening
    qputenv("WAYLAND_DISPLAY", "live");
    qputenv("XDG_RUNTIME_DIR", dir.path().toLocal8Bit());
    facts = rvt::platform::ProbeDisplays({}, [](const std::string&) { return true; });
    EXPECT_FALSE(facts.wayland);
    EXPECT_NE(facts.waylandProblem.find(live), std::string::npos) << facts.waylandProblem;

    // -display on the command line counts, as the toolkit reads it.
    facts = rvt::platform::ProbeDisplays({"-display", ":99999"}, [](const std::string&) { return true; });
    EXPECT_EQ(facts.x11Problem, "cannot connect to the X display :99999");

    const char* names[] = {"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"};
    for (int i = 0; i < 3; ++i)
        saved[i].isNull() ? qunsetenv(names[i]) : qputenv(names[i], saved[i]);
}

// Both programs, started where no display can be reached, say so and end
// with status 1, instead of the toolkit's abort (134) and its advice to
// reinstall.
TEST(Display, ProgramsWithoutADisplaySaySoAndExit1) {
    QTemporaryDir runtime;
    for (const char* program : {RVT_LAUNCHER_PROGRAM, RVT_EDITOR_PROGRAM}) {
        SCOPED_TRACE(program);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.remove("WAYLAND_SOCKET");
        env.remove("QT_QPA_PLATFORM");
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QString::fromLatin1(program), {});
        ASSERT_TRUE(p.waitForFinished(30000));
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 1);
        EXPECT_TRUE(err.contains(QStringLiteral(": no display: DISPLAY is not set, and no Wayland display at ")))
            << err.toStdString();
        EXPECT_FALSE(err.contains(QStringLiteral("Reinstalling"))) << err.toStdString();
    }
}

}  // namespace
