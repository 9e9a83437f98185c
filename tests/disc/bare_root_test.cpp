// A disc built from the sample, started with "sh autorun.sh" inside bare
// Debian roots (minbase with the X client libraries and fontconfig: no Qt,
// no GLib), from a read-only copy without execute permissions, against a
// private Xvfb: Debian 12; Debian 13 without Qt and with its own Qt 6.8;
// unstable; and Debian 11, older than the runtime, where the viewer gets a
// message window instead. The main window must look exactly as the
// installed launcher's on this machine. Each root is made once with
// debootstrap and kept in the build tree.
#include <gtest/gtest.h>

#include <QImage>

#include "StartSupport.h"

namespace rvt::disc::test {
namespace {

using rvt::test::PrivateX;
using rvt::test::WaitForWindow;
using rvt::test::Xdotool;

struct RootCase {
    const char* name;      // the root's folder in the build tree
    const char* suite;     // Debian's name for it
    const char* packages;  // beside minbase
    bool tooOld;           // older than the runtime: the message window shows
};

std::ostream& operator<<(std::ostream& os, const RootCase& c) { return os << c.name; }

const char* const kXClients = "libx11-6,libx11-xcb1,libxcb1,fontconfig";

// The picture of a window once it has stopped changing (its first paint,
// the pictures decoded by the worker); empty when it never settles.
QImage SettledPicture(const QProcessEnvironment& env, const QString& window, const fs::path& file) {
    QImage last;
    for (int i = 0; i < 100; ++i) {
        const RunResult shot = RunProgram(QStringLiteral(RVT_IMPORT), {"-window", window, Q(file)}, env);
        QImage now(Q(file));
        if (shot.status == 0 && !now.isNull() && now == last) return now;
        last = now;
        QTest::qWait(100);
    }
    return {};
}

class BareRoot : public ::testing::TestWithParam<RootCase> {
protected:
    void SetUp() override {
        const RootCase& c = GetParam();
        root_ = fs::path(RVT_BARE_ROOTS) / c.name;
        const RunResult made =
            RunProgram(QStringLiteral("/bin/sh"), {QStringLiteral(RVT_MAKE_BARE_ROOT), Q(root_), c.suite, c.packages},
                       QProcessEnvironment::systemEnvironment(), {}, 20 * 60 * 1000);
        if (made.status == 77) GTEST_SKIP() << made.out + made.err;
        ASSERT_EQ(made.status, 0) << "making the root failed:\n" << made.out << made.err;
    }

    // "sh autorun.sh" in the root, in a mount namespace of its own, so
    // nothing stays mounted: the disc read-only at /media/disc, a fresh /proc
    // and /tmp. The X server is reached through its abstract socket. The
    // paths are arguments, never part of the script.
    void Start(QProcess& start, const fs::path& disc, const QString& display) {
        const QString script = QStringLiteral(
            "set -e\n"
            "mount --bind \"$2\" \"$1/media/disc\"\n"
            "mount -o remount,bind,ro \"$1/media/disc\"\n"
            "mount -t proc proc \"$1/proc\"\n"
            "mount -t tmpfs tmpfs \"$1/tmp\"\n"
            "exec chroot \"$1\" /usr/bin/env -i PATH=/usr/bin:/bin HOME=/tmp DISPLAY=\"$3\" WINEPREFIX=/tmp/wine "
            "XDG_RUNTIME_DIR=/tmp/run /bin/sh -c '"
            "mkdir -p /tmp/wine/drive_c/windows/system /tmp/run && chmod 700 /tmp/run && "
            ": > /tmp/wine/drive_c/windows/system/Kelpac32.dll && cd /media/disc && exec sh autorun.sh'\n");
        start.setProcessChannelMode(QProcess::MergedChannels);
        start.start(QStringLiteral("unshare"),
                    {"--mount", "--fork", "--", "/bin/sh", "-c", script, "sh", Q(root_), Q(disc), display});
    }

    fs::path root_;
};

TEST_P(BareRoot, SampleDiscStartsOrSaysWhatItNeeds) {
    const RootCase& c = GetParam();
    PrivateX x(QStringLiteral(RVT_XVFB));
    ASSERT_FALSE(x.Display().isEmpty()) << "Xvfb did not start";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", x.Display());
    TempDir work;
    const fs::path disc = work.path / "disc";
    const RunResult built =
        RunProgram(QStringLiteral(RVT_DISC_TOOL), {"build", QStringLiteral(RVT_SAMPLE_DISC_DIR), Q(disc)});
    ASSERT_EQ(built.status, 0) << built.err;
    MakeReadOnly(disc);

    QProcess start;
    Start(start, disc, x.Display());
    if (c.tooOld) {
        // The message window, from the disc's own program (copied out, as
        // the disc gives it no execute permission); closed with Return.
        const QString window = WaitForWindow(QStringLiteral(RVT_XDOTOOL), env, QStringLiteral("RVTLauncher"), 60000);
        ASSERT_FALSE(window.isEmpty()) << start.readAll().toStdString();
        const QImage shown = SettledPicture(env, window, work.path / "message.png");
        ASSERT_FALSE(shown.isNull());
        int dark = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x0 = 0; x0 < shown.width(); ++x0) dark += qGray(shown.pixel(x0, y)) < 64;
        EXPECT_GT(dark, 500) << "the message window shows no text";
        Xdotool(QStringLiteral(RVT_XDOTOOL), env, {"key", "--window", window, "Return"});
        ASSERT_TRUE(start.waitForFinished(30000));
        const std::string said = start.readAll().toStdString();
        EXPECT_EQ(start.exitCode(), 1) << said;
        EXPECT_NE(said.find("GNU C library 2.35 or later"), std::string::npos) << said;
        return;
    }
    const QString window = WaitForWindow(QStringLiteral(RVT_XDOTOOL), env, kMainCaption, 60000);
    ASSERT_FALSE(window.isEmpty()) << start.readAll().toStdString();
    const qint64 pid = WindowPid(env, window);
    ASSERT_GT(pid, 0);
    const auto mapped = MappedFiles(pid);
    const QImage picture = SettledPicture(env, window, work.path / "disc.png");
    EndProcess(start, pid);

    // Qt from the disc, and GLib too unless the root has its own.
    EXPECT_NE(MappedEndingIn(mapped, "/memfd:libQt6Core.so.6 (deleted)"), "");
    EXPECT_NE(MappedEndingIn(mapped, "/media/disc/.rvt/plugins/platforms/libqxcb.so"), "");
    if (std::string(c.packages).find("qt6") == std::string::npos)
        EXPECT_NE(MappedEndingIn(mapped, "/media/disc/.rvt/fallback/libglib-2.0.so.0"), "");

    // The same picture as the installed launcher's on this machine.
    QProcess installed;
    installed.setProcessEnvironment(env);
    installed.setWorkingDirectory(QStringLiteral(RVT_SAMPLE_DISC_DIR));
    QProcessEnvironment installedEnv = env;
    installedEnv.insert("WINEPREFIX", Q(work.path / "wine"));
    fs::create_directories(work.path / "wine/drive_c/windows/system");
    WriteBytes((work.path / "wine/drive_c/windows/system/Kelpac32.dll").string(), "");
    installed.setProcessEnvironment(installedEnv);
    installed.start(QStringLiteral(RVT_INSTALLED_LAUNCHER), {});
    const QString reference = WaitForWindow(QStringLiteral(RVT_XDOTOOL), env, kMainCaption, 60000);
    ASSERT_FALSE(reference.isEmpty());
    const QImage expected = SettledPicture(env, reference, work.path / "installed.png");
    EndProcess(installed, WindowPid(env, reference));
    ASSERT_FALSE(expected.isNull());
    EXPECT_TRUE(picture == expected) << "the disc's window in " << c.name << " differs from the installed launcher's";
}

INSTANTIATE_TEST_SUITE_P(Debian, BareRoot,
                         ::testing::Values(RootCase{"bookworm", "bookworm", kXClients, false},
                                           RootCase{"trixie", "trixie", kXClients, false},
                                           RootCase{"trixie_with_qt", "trixie",
                                                    "libx11-6,libx11-xcb1,libxcb1,fontconfig,libqt6widgets6", false},
                                           RootCase{"sid", "sid", kXClients, false},
                                           RootCase{"bullseye", "bullseye", "libx11-6", true}),
                         [](const ::testing::TestParamInfo<RootCase>& root) { return std::string(root.param.name); });

}  // namespace
}  // namespace rvt::disc::test
