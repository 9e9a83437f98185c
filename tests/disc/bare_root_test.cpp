// A disc built from the sample, started with "sh autorun.sh" inside a bare
// Debian 12 root (minbase with the X client libraries and fontconfig: no Qt,
// no GLib) from a read-only copy without execute permissions, against a
// private Xvfb. The root is made once with debootstrap and kept in the
// build tree.
#include <gtest/gtest.h>

#include "StartSupport.h"

namespace rvt::disc::test {
namespace {

using rvt::test::PrivateX;
using rvt::test::WaitForWindow;

const fs::path kRoot = RVT_BARE_ROOT;

class BareRoot : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const RunResult made = RunProgram(QStringLiteral("/bin/sh"), {QStringLiteral(RVT_MAKE_BARE_ROOT), Q(kRoot)},
                                          QProcessEnvironment::systemEnvironment(), {}, 15 * 60 * 1000);
        if (made.status == 77)
            skipReason_ = made.out + made.err;
        else if (made.status != 0)
            failure_ = "making the bare root failed:\n" + made.out + made.err;
    }
    void SetUp() override {
        if (!skipReason_.empty()) GTEST_SKIP() << skipReason_;
        ASSERT_TRUE(failure_.empty()) << failure_;
    }
    static inline std::string skipReason_;
    static inline std::string failure_;
};

TEST_F(BareRoot, SampleDiscStartsWithItsOwnFonts) {
    PrivateX x(RVT_XVFB);
    ASSERT_FALSE(x.Display().empty()) << x.Failure();
    TempDir work;
    const fs::path disc = work.path / "disc";
    const RunResult built =
        RunProgram(QStringLiteral(RVT_DISC_TOOL), {"build", QStringLiteral(RVT_SAMPLE_DISC_DIR), Q(disc)});
    ASSERT_EQ(built.status, 0) << built.err;
    MakeReadOnly(disc);

    // In a mount namespace of its own, so nothing stays mounted: the disc
    // read-only at /media/disc, a fresh /proc and /tmp. The X server is
    // reached through its abstract socket. The paths are arguments, never
    // part of the script.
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
    QProcess start;
    start.setProcessChannelMode(QProcess::MergedChannels);
    start.start(QStringLiteral("unshare"), {"--mount", "--fork", "--", "/bin/sh", "-c", script, "sh", Q(kRoot), Q(disc),
                                            QString::fromStdString(x.Display())});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", QString::fromStdString(x.Display()));
    const QString window = WaitForWindow(QStringLiteral(RVT_XDOTOOL), env, kMainCaption, 60000);
    ASSERT_FALSE(window.isEmpty()) << start.readAll().toStdString();
    const qint64 pid = WindowPid(env, window);
    ASSERT_GT(pid, 0);
    const auto mapped = MappedFiles(pid);
    EndProcess(start, pid);

    // The title in the disc's Comic Neue; Qt and GLib from the disc (the
    // root has neither).
    EXPECT_NE(MappedEndingIn(mapped, "/media/disc/.rvt/fonts/ComicNeue-BoldItalic.otf"), "");
    EXPECT_NE(MappedEndingIn(mapped, "/media/disc/.rvt/lib/libQt6Core.so.6"), "");
    EXPECT_NE(MappedEndingIn(mapped, "/media/disc/.rvt/fallback/libglib-2.0.so.0"), "");
}

}  // namespace
}  // namespace rvt::disc::test
