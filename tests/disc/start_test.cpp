// A disc built from the sample, started with "sh autorun.sh" under a private
// Xvfb on this machine: from a read-only copy without execute permissions
// (the dynamic loader starts it), and with a host library too old for it.
#include <gtest/gtest.h>

#include <map>

#include "StartSupport.h"

namespace rvt::disc::test {
namespace {

using rvt::test::PrivateX;
using rvt::test::WaitForWindow;
using rvt::test::Xdotool;

const fs::path kSample = RVT_SAMPLE_DISC_DIR;

std::map<std::string, std::string> EnvironmentFile(const fs::path& file) {
    std::map<std::string, std::string> env;
    const std::string bytes = ReadBytes(file.string());
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find('\0', start);
        const std::string entry = bytes.substr(start, end - start);
        const std::size_t eq = entry.find('=');
        if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return env;
}

// A program the launcher started sees the environment the disc was started
// with: nothing of the runtime added, nothing taken away. The shell sets
// PWD, and GIO names the desktop file it launched.
void ExpectSameEnvironment(const std::map<std::string, std::string>& child, const QProcessEnvironment& given,
                           const char* who) {
    static const std::set<std::string> added = {
        "PWD", "OLDPWD", "SHLVL", "_", "GIO_LAUNCHED_DESKTOP_FILE", "GIO_LAUNCHED_DESKTOP_FILE_PID"};
    for (const auto& [key, value] : child)
        if (!added.count(key))
            EXPECT_EQ(given.value(Q(key), QStringLiteral("<unset>")).toStdString(), value) << who << ": " << key;
    for (const QString& key : given.keys())
        EXPECT_EQ(child.count(key.toStdString()) ? child.at(key.toStdString()) : "<unset>",
                  given.value(key).toStdString())
            << who << ": " << key.toStdString();
}

struct Scene {
    TempDir work;
    QProcessEnvironment env;

    explicit Scene(const QString& display) {
        for (const char* dir : {"home", "run", "tmp", "wine/drive_c/windows/system"})
            fs::create_directories(work.path / dir);
        fs::permissions(work.path / "run", fs::perms::owner_all);
        WriteBytes(work / "wine/drive_c/windows/system/Kelpac32.dll", "codec");
        // Only what a desktop session would hold, and the test's marker.
        for (const char* keep : {"PATH", "LANG"})
            if (qEnvironmentVariableIsSet(keep)) env.insert(keep, qEnvironmentVariable(keep));
        env.insert("DISPLAY", display);
        env.insert("HOME", Q(work.path / "home"));
        env.insert("XDG_RUNTIME_DIR", Q(work.path / "run"));
        env.insert("XDG_DATA_HOME", Q(work.path / "data"));
        env.insert("XDG_CONFIG_HOME", Q(work.path / "config"));
        env.insert("TMPDIR", Q(work.path / "tmp"));
        env.insert("WINEPREFIX", Q(work.path / "wine"));
        // A platform the disc does not carry: the launcher must still come up on X11.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("RVT_TEST_MARKER", "kept as it is");
    }

    fs::path Build(const fs::path& source) {
        const fs::path disc = work.path / "disc";
        const RunResult run = RunProgram(QStringLiteral(RVT_DISC_TOOL), {"build", Q(source), Q(disc)});
        EXPECT_EQ(run.status, 0) << run.err;
        return disc;
    }

    // "sh DISC/autorun.sh", from another folder.
    void Start(QProcess& p, const fs::path& disc) {
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(Q(work.path));
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("/bin/sh"), {Q(disc / "autorun.sh")});
    }
};

TEST(DiscStart, ReadOnlyDiscWithoutExecuteBitsOnThisMachine) {
    PrivateX x(RVT_XVFB);
    ASSERT_FALSE(x.Display().empty()) << x.Failure();
    Scene s(QString::fromStdString(x.Display()));

    // The other player and the desktop's default application record the
    // environment they get.
    const fs::path playerEnv = s.work.path / "player.env";
    const fs::path openedEnv = s.work.path / "opened.env";
    WriteBytes(s.work / "player.sh", "#!/bin/sh\ncat /proc/self/environ > '" + playerEnv.string() + "'\n");
    WriteBytes(s.work / "recorder.sh", "#!/bin/sh\ncat /proc/self/environ > '" + openedEnv.string() + "'\n");
    fs::permissions(s.work.path / "player.sh", fs::perms::owner_all);
    fs::permissions(s.work.path / "recorder.sh", fs::perms::owner_all);
    WriteBytes(s.work / "data/applications/rvt-disc-recorder.desktop",
               "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + (s.work / "recorder.sh") +
                   " %f\nMimeType=application/x-shellscript;text/plain;\nNoDisplay=true\n");
    WriteBytes(s.work / "config/mimeapps.list",
               "[Default Applications]\napplication/x-shellscript=rvt-disc-recorder.desktop\n"
               "text/plain=rvt-disc-recorder.desktop\n");

    const fs::path source = s.work.path / "source";
    fs::copy(kSample, source, fs::copy_options::recursive);
    std::string ini = ReadBytes((source / "rvt.ini").string());
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < ini.size();) {
        const std::size_t end = ini.find("\r\n", at);
        lines.push_back(ini.substr(at, end - at));
        at = end + 2;
    }
    ASSERT_EQ(lines.size(), 16u);
    lines[5] = (s.work.path / "player.sh").string();  // PlayerPath
    lines[7] = "3";                                   // PlayerKind: the other player
    WriteDescriptor(source, lines);
    const fs::path disc = s.Build(source);
    MakeReadOnly(disc);

    QProcess start;
    s.Start(start, disc);
    const QString window = WaitForWindow(QStringLiteral(RVT_XDOTOOL), s.env, kMainCaption);
    ASSERT_FALSE(window.isEmpty()) << start.readAll().toStdString();
    const qint64 pid = WindowPid(s.env, window);
    ASSERT_GT(pid, 0);

    // Started through the dynamic loader, with Qt and the title font from
    // the disc and the host's GLib.
    const auto mapped = MappedFiles(pid);
    const std::string exe = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe").string();
    EXPECT_NE(exe.find("ld-linux"), std::string::npos) << exe;
    EXPECT_EQ(MappedEndingIn(mapped, "libQt6Core.so.6"), (disc / ".rvt/lib/libQt6Core.so.6").string());
    EXPECT_EQ(MappedEndingIn(mapped, "ComicNeue-BoldItalic.otf"),
              (disc / ".rvt/fonts/ComicNeue-BoldItalic.otf").string());
    const std::string glib = MappedEndingIn(mapped, "libglib-2.0.so.0");
    EXPECT_EQ(glib.rfind(disc.string(), 0), std::string::npos) << "the host has GLib, yet the disc's was loaded";

    // Install codec: the installer opens with the desktop's application
    // (the disc gives it no execute permission). Play: the other player.
    Xdotool(QStringLiteral(RVT_XDOTOOL), s.env, {"mousemove", "--window", window, "69", "230", "click", "1"});
    EXPECT_TRUE(WaitUntil([&] { return fs::exists(openedEnv) && fs::file_size(openedEnv) > 0; }, 15000));
    Xdotool(QStringLiteral(RVT_XDOTOOL), s.env, {"mousemove", "--window", window, "429", "196", "click", "1"});
    EXPECT_TRUE(WaitUntil([&] { return fs::exists(playerEnv) && fs::file_size(playerEnv) > 0; }, 15000));
    EndProcess(start, pid);

    ExpectSameEnvironment(EnvironmentFile(playerEnv), s.env, "the other player");
    ExpectSameEnvironment(EnvironmentFile(openedEnv), s.env, "the codec installer's application");
}

TEST(DiscStart, HostLibraryTooOldFallsBackToTheDiscs) {
    PrivateX x(RVT_XVFB);
    ASSERT_FALSE(x.Display().empty()) << x.Failure();
    Scene s(QString::fromStdString(x.Display()));
    const fs::path disc = s.Build(kSample);
    // A HarfBuzz without any of its functions comes first on the search path.
    s.env.insert("LD_LIBRARY_PATH", QStringLiteral(RVT_FAKE_HARFBUZZ_DIR));
    // A Wayland session, where Qt would choose a platform the disc lacks.
    s.env.remove("QT_QPA_PLATFORM");
    s.env.insert("XDG_SESSION_TYPE", "wayland");
    s.env.insert("XDG_CURRENT_DESKTOP", "KDE");

    QProcess start;
    s.Start(start, disc);
    const QString window = WaitForWindow(QStringLiteral(RVT_XDOTOOL), s.env, kMainCaption);
    ASSERT_FALSE(window.isEmpty()) << start.readAll().toStdString();
    const qint64 pid = WindowPid(s.env, window);
    const auto mapped = MappedFiles(pid);
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
    EndProcess(start, pid);
    // Started directly (the copy has execute bits), then again with every
    // fallback library from the disc.
    EXPECT_EQ(exe, disc / "RVTLauncher");
    EXPECT_EQ(MappedEndingIn(mapped, "libharfbuzz.so.0"), (disc / ".rvt/fallback/libharfbuzz.so.0").string());
    EXPECT_EQ(MappedEndingIn(mapped, "libglib-2.0.so.0"), (disc / ".rvt/fallback/libglib-2.0.so.0").string());
}

}  // namespace
}  // namespace rvt::disc::test
