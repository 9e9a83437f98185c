// A disc built from the sample, started with "sh autorun.sh" under a private
// Xvfb on this machine: from a read-only copy without execute permissions
// (the dynamic loader starts it), with a host library too old for it, with
// other libraries under Qt's names on the host's search path, from a folder
// whose name is not valid text, from elsewhere, and with no display.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "StartSupport.h"

#include <QRegularExpression>
#include <algorithm>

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
    for (const auto& [key, value] : child) {
        if (!added.count(key)) {
            EXPECT_EQ(given.value(Q(key), QStringLiteral("<unset>")).toStdString(), value) << who << ": " << key;
        }
    }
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
        // One cache for all starts: a start keeps what it unpacked there in
        // the background, and no test waits for that.
        env.insert("XDG_CACHE_HOME", QStringLiteral(RVT_TEST_USER_CACHE));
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

// The other player and the desktop's default application of a scene,
// recording the environment they get.
struct Recorders {
    fs::path playerEnv, openedEnv;
};

// The sample disc's source with the other player as its player; the player
// and the desktop's default application write their environment.
Recorders RecordingSource(Scene& s, const fs::path& source) {
    Recorders r{s.work.path / "player.env", s.work.path / "opened.env"};
    WriteBytes(s.work / "player.sh", "#!/bin/sh\ncat /proc/self/environ > '" + r.playerEnv.string() + "'\n");
    WriteBytes(s.work / "recorder.sh", "#!/bin/sh\ncat /proc/self/environ > '" + r.openedEnv.string() + "'\n");
    fs::permissions(s.work.path / "player.sh", fs::perms::owner_all);
    fs::permissions(s.work.path / "recorder.sh", fs::perms::owner_all);
    WriteBytes(s.work / "data/applications/rvt-disc-recorder.desktop",
               "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + (s.work / "recorder.sh") +
                   " %f\nMimeType=application/x-shellscript;text/plain;\nNoDisplay=true\n");
    WriteBytes(s.work / "config/mimeapps.list",
               "[Default Applications]\napplication/x-shellscript=rvt-disc-recorder.desktop\n"
               "text/plain=rvt-disc-recorder.desktop\n");
    fs::copy(kSample, source, fs::copy_options::recursive);
    std::string ini = ReadBytes((source / "rvt.ini").string());
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < ini.size();) {
        const std::size_t end = ini.find("\r\n", at);
        lines.push_back(ini.substr(at, end - at));
        at = end + 2;
    }
    EXPECT_EQ(lines.size(), 16u);
    lines[5] = (s.work.path / "player.sh").string();  // PlayerPath
    lines[7] = "3";                                   // PlayerKind: the other player
    WriteDescriptor(source, lines);
    return r;
}

void ClickPlay(const Scene& s, const QString& window, const Recorders& r) {
    Xdotool(QStringLiteral(RVT_XDOTOOL), s.env, {"mousemove", "--window", window, "429", "196", "click", "1"});
    EXPECT_TRUE(WaitUntil([&] { return fs::exists(r.playerEnv) && fs::file_size(r.playerEnv) > 0; }, 15000));
}

TEST(DiscStart, ReadOnlyDiscWithoutExecuteBitsOnThisMachine) {
    PrivateX x(RVT_XVFB);
    ASSERT_FALSE(x.Display().empty()) << x.Failure();
    Scene s(QString::fromStdString(x.Display()));
    const Recorders r = RecordingSource(s, s.work.path / "source");
    const fs::path disc = s.Build(s.work.path / "source");
    MakeReadOnly(disc);

    QProcess start;
    s.Start(start, disc);
    const QString window = WaitForWindow(QStringLiteral(RVT_XDOTOOL), s.env, kMainCaption);
    ASSERT_FALSE(window.isEmpty()) << start.readAll().toStdString();
    const qint64 pid = WindowPid(s.env, window);
    ASSERT_GT(pid, 0);

    // Started through the dynamic loader, with Qt from the disc's start pack
    // (unpacked now, or by an earlier start into the cache) and the host's GLib.
    const auto mapped = MappedFiles(pid);
    const std::string exe = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe").string();
    EXPECT_NE(exe.find("ld-linux"), std::string::npos) << exe;
    const std::string qt = MappedEndingIn(mapped, "libQt6Core.so.6 (deleted)").empty()
                               ? MappedEndingIn(mapped, "/libQt6Core.so.6")
                               : MappedEndingIn(mapped, "libQt6Core.so.6 (deleted)");
    EXPECT_TRUE(qt == "/memfd:libQt6Core.so.6 (deleted)" || qt.rfind(RVT_TEST_USER_CACHE "/rvt-disc/", 0) == 0) << qt;
    EXPECT_EQ(MappedEndingIn(mapped, "libqxcb.so"), (disc / ".rvt/plugins/platforms/libqxcb.so").string());
    const std::string glib = MappedEndingIn(mapped, "libglib-2.0.so.0");
    EXPECT_EQ(glib.rfind(disc.string(), 0), std::string::npos) << "the host has GLib, yet the disc's was loaded";

    // Install codec: the installer opens with the desktop's application
    // (the disc gives it no execute permission). Play: the other player.
    Xdotool(QStringLiteral(RVT_XDOTOOL), s.env, {"mousemove", "--window", window, "69", "230", "click", "1"});
    EXPECT_TRUE(WaitUntil([&] { return fs::exists(r.openedEnv) && fs::file_size(r.openedEnv) > 0; }, 15000));
    ClickPlay(s, window, r);
    EndProcess(start, pid);

    ExpectSameEnvironment(EnvironmentFile(r.playerEnv), s.env, "the other player");
    ExpectSameEnvironment(EnvironmentFile(r.openedEnv), s.env, "the codec installer's application");
}

// Other libraries under Qt's names first on the host's search path: the
// disc's own Qt still loads, and the programs the launcher starts get the
// variable as it was.
TEST(DiscStart, HostLibraryPathWithOtherQtLeavesTheDiscsQt) {
    PrivateX x(RVT_XVFB);
    ASSERT_FALSE(x.Display().empty()) << x.Failure();
    Scene s(QString::fromStdString(x.Display()));
    const Recorders r = RecordingSource(s, s.work.path / "source");
    const fs::path disc = s.Build(s.work.path / "source");
    const fs::path fakeQt = s.work.path / "other-qt";
    fs::create_directories(fakeQt);
    for (const char* name : {"libQt6Core.so.6", "libQt6Gui.so.6", "libQt6Widgets.so.6", "libQt6DBus.so.6",
                             "libQt6XcbQpa.so.6", "libicuuc.so.72"})
        fs::copy_file(fs::path(RVT_FAKE_HARFBUZZ_DIR) / "libharfbuzz.so.0", fakeQt / name);
    s.env.insert("LD_LIBRARY_PATH", Q(fakeQt) + ":/nowhere");

    QProcess start;
    s.Start(start, disc);
    const QString window = WaitForWindow(QStringLiteral(RVT_XDOTOOL), s.env, kMainCaption);
    ASSERT_FALSE(window.isEmpty()) << start.readAll().toStdString();
    const qint64 pid = WindowPid(s.env, window);
    ASSERT_GT(pid, 0);
    for (const std::string& file : MappedFiles(pid)) EXPECT_EQ(file.find(fakeQt.string()), std::string::npos) << file;
    ClickPlay(s, window, r);
    EndProcess(start, pid);
    ExpectSameEnvironment(EnvironmentFile(r.playerEnv), s.env, "the other player");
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

// The working folder of a running process.
fs::path WorkingFolder(qint64 pid) {
    std::error_code ec;
    return fs::read_symlink("/proc/" + std::to_string(pid) + "/cwd", ec);
}

// A disc in a folder whose name is not valid text (Latin-1), as an old
// stick or a copied disc may have: it starts as anywhere else.
TEST(DiscStart, FolderNameThatIsNotText) {
    PrivateX x(RVT_XVFB);
    ASSERT_FALSE(x.Display().empty()) << x.Failure();
    Scene s(QString::fromStdString(x.Display()));
    // Built under a plain name, then renamed: the name is bytes, never text.
    const fs::path folder = s.work.path / "Filme f\xfcr Oma";
    const fs::path built = s.Build(kSample);
    fs::create_directories(folder);
    fs::rename(built, folder / "disc");

    QProcess start;
    start.setProcessEnvironment(s.env);
    start.setWorkingDirectory(Q(s.work.path));
    start.setProcessChannelMode(QProcess::MergedChannels);
    // The folder's name reaches the shell as bytes, as a file manager gives it.
    start.start(QStringLiteral("/bin/sh"), {"-c", "cd \"$(printf '%b' \"$1\")\" && exec sh autorun.sh", "sh",
                                            QStringLiteral("Filme f\\0374r Oma/disc")});
    const QString window = WaitForWindow(QStringLiteral(RVT_XDOTOOL), s.env, kMainCaption);
    const QByteArray said = start.readAll();
    ASSERT_FALSE(window.isEmpty()) << said.toStdString();
    const qint64 pid = WindowPid(s.env, window);
    EXPECT_EQ(WorkingFolder(pid), folder / "disc");
    EndProcess(start, pid);
}

// The disc's entry knows its disc: started from another folder, or
// autorun.sh through a link elsewhere, it runs in the disc's root as
// "RVTLauncher DISC" does.
TEST(DiscStart, StartedFromElsewhereRunsOnItsDisc) {
    PrivateX x(RVT_XVFB);
    ASSERT_FALSE(x.Display().empty()) << x.Failure();
    Scene s(QString::fromStdString(x.Display()));
    const fs::path disc = s.Build(kSample);
    const fs::path elsewhere = s.work.path / "elsewhere";
    fs::create_directories(elsewhere);
    fs::create_symlink(disc / "autorun.sh", elsewhere / "start-the-disc.sh");
    const std::vector<std::pair<QString, QStringList>> ways = {
        {Q(disc / "RVTLauncher"), {}},
        {QStringLiteral("/bin/sh"), {Q(elsewhere / "start-the-disc.sh")}},
    };
    for (const auto& [program, args] : ways) {
        SCOPED_TRACE(program.toStdString() + " " + args.join(' ').toStdString());
        QProcess start;
        start.setProcessEnvironment(s.env);
        start.setWorkingDirectory(Q(elsewhere));
        start.setProcessChannelMode(QProcess::MergedChannels);
        start.start(program, args);
        const QString window = WaitForWindow(QStringLiteral(RVT_XDOTOOL), s.env, kMainCaption);
        ASSERT_FALSE(window.isEmpty()) << start.readAll().toStdString();
        const qint64 pid = WindowPid(s.env, window);
        EXPECT_EQ(WorkingFolder(pid), disc);
        // The descriptor was found: no box says it was not.
        EXPECT_EQ(Xdotool(QStringLiteral(RVT_XDOTOOL), s.env, {"search", "--onlyvisible", "--name", "RVTLauncher"}),
                  "");
        EndProcess(start, pid);
    }
}

// No display at all (no X, no Wayland): a message and status 1, not the
// toolkit's abort.
TEST(DiscStart, NoDisplaySaysSo) {
    Scene s(QString{});
    s.env.remove("DISPLAY");
    s.env.remove("QT_QPA_PLATFORM");
    const fs::path disc = s.Build(kSample);
    const RunResult run = RunProgram(QStringLiteral("/bin/sh"), {Q(disc / "autorun.sh")}, s.env, Q(s.work.path));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("RVTLauncher: no display: DISPLAY is not set"), std::string::npos) << run.err;
}

// Every file a start reads from the disc lies in the image after the one
// read before it, so a drive reads them in one sweep; and ICU is asked for
// none of its data, which the runtime does not carry.
// The cache entry a start leaves: ".cache/rvt-disc/ID" with a completion
// mark; empty until the writer is done.
fs::path CacheEntry(const fs::path& cache) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(cache / "rvt-disc", ec))
        if (e.path().filename().string()[0] != '.' && fs::exists(e.path() / "complete")) return e.path();
    return {};
}

bool WriterDone(const fs::path& cache) {
    std::error_code ec;
    if (CacheEntry(cache).empty()) return false;
    for (const auto& e : fs::directory_iterator(cache / "rvt-disc", ec))
        if (e.path().filename().string()[0] == '.') return false;
    return true;
}

// A first start keeps the libraries it unpacked in the user's cache; the
// next start maps them from there. A damaged copy never stops a start, and
// a cache that cannot be written costs nothing.
TEST(DiscStart, KeepsWhatItUnpackedForTheNextStart) {
    PrivateX x(RVT_XVFB);
    ASSERT_FALSE(x.Display().empty()) << x.Failure();
    Scene s(QString::fromStdString(x.Display()));
    const fs::path disc = s.Build(kSample);
    const fs::path cache = s.work.path / "cache";
    s.env.insert("XDG_CACHE_HOME", Q(cache));

    // Starts the disc and says where the launcher's Qt came from.
    const auto startAndSeeQt = [&] {
        QProcess start;
        s.Start(start, disc);
        const QString window = WaitForWindow(QStringLiteral(RVT_XDOTOOL), s.env, kMainCaption, 60000);
        EXPECT_FALSE(window.isEmpty()) << start.readAll().toStdString();
        if (window.isEmpty()) return std::string();
        const qint64 pid = WindowPid(s.env, window);
        const auto mapped = MappedFiles(pid);
        EndProcess(start, pid);
        const std::string cached = MappedEndingIn(mapped, "/libQt6Core.so.6");
        return cached.empty() ? MappedEndingIn(mapped, "libQt6Core.so.6 (deleted)") : cached;
    };

    EXPECT_EQ(startAndSeeQt(), "/memfd:libQt6Core.so.6 (deleted)");
    ASSERT_TRUE(WaitUntil([&] { return WriterDone(cache); }, 60000)) << "no cache entry was written";
    const fs::path entry = CacheEntry(cache);
    EXPECT_EQ(startAndSeeQt(), (entry / "libQt6Core.so.6").string());

    // Damaged copies: too short (seen before loading: the start writes the
    // entry again), and whole but not a library (seen by the loader: the
    // start begins again without the cache, and the next one writes it).
    const std::uintmax_t whole = fs::file_size(entry / "libQt6Core.so.6");
    const struct {
        const char* what;
        std::uintmax_t size;
        bool rewrittenAtOnce;
    } damage[] = {{"cut short", 4096, true}, {"not a library", whole, false}};
    for (const auto& d : damage) {
        SCOPED_TRACE(d.what);
        const fs::path qt = entry / "libQt6Core.so.6";
        fs::remove(qt);
        WriteBytes(qt.string(), std::string(d.size, 'x'));
        EXPECT_EQ(startAndSeeQt(), "/memfd:libQt6Core.so.6 (deleted)");
        if (!d.rewrittenAtOnce) {
            EXPECT_FALSE(fs::exists(qt)) << "the damaged entry stayed";
            EXPECT_EQ(startAndSeeQt(), "/memfd:libQt6Core.so.6 (deleted)");
        }
        ASSERT_TRUE(WaitUntil([&] { return WriterDone(cache); }, 60000));
        EXPECT_EQ(fs::file_size(qt), whole);
        EXPECT_NE(ReadBytes(qt.string()).substr(0, 4), "xxxx");
        EXPECT_EQ(startAndSeeQt(), qt.string());
    }

    // A cache that cannot be made: the start goes on and writes nothing.
    WriteBytes((s.work.path / "not-a-folder").string(), "");
    s.env.insert("XDG_CACHE_HOME", Q(s.work.path / "not-a-folder"));
    EXPECT_EQ(startAndSeeQt(), "/memfd:libQt6Core.so.6 (deleted)");
    EXPECT_EQ(fs::file_size(s.work.path / "not-a-folder"), 0u);
}

TEST(DiscStart, ReadsItsFilesInImageOrder) {
    if (QStringLiteral(RVT_STRACE).isEmpty() || QStringLiteral(RVT_XORRISO).isEmpty())
        GTEST_SKIP() << "needs strace and xorriso";
    PrivateX x(RVT_XVFB);
    ASSERT_FALSE(x.Display().empty()) << x.Failure();
    Scene s(QString::fromStdString(x.Display()));
    const fs::path disc = s.Build(kSample);
    const fs::path iso = s.work.path / "disc.iso";
    ASSERT_EQ(RunProgram(QStringLiteral(RVT_DISC_TOOL), {"build", Q(kSample), "--iso", Q(iso)}).status, 0);

    const fs::path trace = s.work.path / "trace";
    QProcess start;
    start.setProcessEnvironment(s.env);
    start.setWorkingDirectory(Q(disc));
    start.setProcessChannelMode(QProcess::MergedChannels);
    start.start(QStringLiteral(RVT_STRACE), {"-f", "-e", "trace=%file", "-o", Q(trace), "sh", "autorun.sh"});
    const QString window = WaitForWindow(QStringLiteral(RVT_XDOTOOL), s.env, kMainCaption, 60000);
    ASSERT_FALSE(window.isEmpty()) << start.readAll().toStdString();
    const qint64 pid = WindowPid(s.env, window);
    // Everything the windows read later is read by now.
    QTest::qWait(500);
    EndProcess(start, pid);

    // The image's files and where their data lies.
    std::map<std::string, long> lba;
    const RunResult report = RunProgram(QStringLiteral(RVT_XORRISO),
                                        {"-no_rc", "-indev", Q(iso), "-find", "/", "-exec", "report_lba", "--"});
    static const QRegularExpression entry(R"(File data lba:\s*\d+\s*,\s*(\d+)\s*,.*'(/.*)'$)");
    for (const QString& line : QString::fromStdString(report.out).split('\n'))
        if (const auto m = entry.match(line); m.hasMatch()) lba[m.captured(2).toStdString()] = m.captured(1).toLong();
    ASSERT_TRUE(lba.count("/.rvt/start.pack")) << report.out << report.err;

    // The disc's files opened for reading, in the order first opened.
    std::vector<std::string> read;
    static const QRegularExpression open(R"re(open(?:at)?\((?:AT_FDCWD, )?"([^"]+)", (O_[A-Z_|]+)[^)]*\) = \d+)re");
    const std::string prefix = fs::canonical(disc).string();
    for (const QString& line : QString::fromStdString(ReadBytes(trace.string())).split('\n')) {
        EXPECT_FALSE(line.contains(QStringLiteral("icudt"))) << line.toStdString();
        const auto m = open.match(line);
        if (!m.hasMatch() || m.captured(2).contains(QStringLiteral("O_PATH")) ||
            m.captured(2).contains(QStringLiteral("O_DIRECTORY")))
            continue;
        std::string path = m.captured(1).toStdString();
        std::error_code ec;
        const fs::path full = fs::weakly_canonical(fs::path(path).is_absolute() ? fs::path(path) : disc / path, ec);
        if (full.string().rfind(prefix + "/", 0) != 0 || !fs::is_regular_file(full)) continue;
        path = full.string().substr(prefix.size());
        if (std::find(read.begin(), read.end(), path) == read.end()) read.push_back(path);
    }
    ASSERT_GE(read.size(), 5u);
    for (std::size_t i = 0; i < read.size(); ++i) {
        ASSERT_TRUE(lba.count(read[i])) << read[i];
        if (i > 0) EXPECT_GT(lba[read[i]], lba[read[i - 1]]) << read[i] << " is read after " << read[i - 1];
    }
}

}  // namespace
}  // namespace rvt::disc::test
