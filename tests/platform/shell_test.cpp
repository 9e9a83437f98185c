/*
 * Tests starting programs and opening documents through RealShell::ShellOpen, where a result above
 * 32 means success and the kShell* constants mean failure. Programs under test are small scripts
 * or the recorder, which write their arguments or environment to the file named by
 * RVT_RECORDER_OUT; the fixture points that variable at a file and makes the disc directory
 * current, and Recorded waits for the file, reads it and deletes it before the next start. The
 * checks cover hostile file names never reaching a shell, no started process being left as this
 * process's child, the fallback from program to default application, the failure codes, the option
 * or variable added so a player's window can be reached on Wayland, and a D-Bus activation failure
 * that arrives later through a callback.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <glib.h>

#include <QProcess>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "TestSupport.h"
#include "platform/Shell.h"

using namespace rvt::platform;
using rvt::test::ReadBytes;
using rvt::test::ScopedCwd;
using rvt::test::ScopedEnv;
using rvt::test::TempDir;
using rvt::test::WaitFor;
using rvt::test::WriteBytes;
namespace fs = std::filesystem;

// The process environment, read by OwnEnvironment.
extern char** environ;

namespace {

// Names that a shell or an option parser would read as something else.
const char* const kHostileNames[] = {
    "with space",       "quote ' and \"", "semi;touch INJECTED", "$(touch INJECTED)",
    "`touch INJECTED`", "new\nline",      "-leading-dash",       "--help",
};

// The processes whose parent is this test: none may linger after a start.
std::vector<int> OurChildren() {
    // Each numeric /proc entry is a process; its stat line holds the command name in parentheses,
    // followed by the state and the parent pid.
    std::vector<int> kids;
    DIR* d = ::opendir("/proc");
    if (!d) return kids;
    while (const dirent* e = ::readdir(d)) {
        // Entries that are not numbers give 0 from atoi and are skipped.
        const int pid = std::atoi(e->d_name);
        if (pid <= 0) continue;
        std::ifstream stat("/proc/" + std::string(e->d_name) + "/stat");
        std::string line;
        std::getline(stat, line);
        // The command name may itself contain spaces or ')', so parsing starts after the last ')'.
        // A process that ended meanwhile gives an empty line and is skipped.
        const size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        // Skipping two characters passes the ") " before the state field.
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        int ppid = 0;
        rest >> state >> ppid;
        if (ppid == ::getpid()) kids.push_back(pid);
    }
    ::closedir(d);
    return kids;
}

struct ShellFixture : ::testing::Test {
    TempDir dir;
    // `disc` becomes the working directory, while `out` lies outside it, in the temporary
    // directory.
    std::string disc, out;
    std::unique_ptr<ScopedCwd> cwd;
    std::unique_ptr<ScopedEnv> recorderOut;
    RealShell shell;

    void SetUp() override {
        disc = dir / "disc";
        fs::create_directories(disc);
        out = dir / "recorded";
        cwd = std::make_unique<ScopedCwd>(disc);
        // Set before each test, so every program started inherits where to record.
        recorderOut = std::make_unique<ScopedEnv>("RVT_RECORDER_OUT", out.c_str());
    }
    void TearDown() override {
        recorderOut.reset();
        cwd.reset();
    }

    // What the started program recorded, once it did.
    std::string Recorded() {
        // The record is written to a .part file and renamed, so once it exists it is complete.
        EXPECT_TRUE(WaitFor([&] { return fs::exists(out); })) << "nothing was started";
        std::string r = ReadBytes(out);
        // Removed so the next start in the same test must write a fresh record.
        fs::remove(out);
        return r;
    }

    // No file named INJECTED appeared anywhere a shell could have made it.
    void ExpectNothingElseRan() {
        // rfind with position 0 tests for a prefix, so any file whose name starts with INJECTED
        // under the temporary directory fails.
        for (const auto& e : fs::recursive_directory_iterator(dir.path))
            EXPECT_NE(e.path().filename().string().rfind("INJECTED", 0), 0u) << e.path();
    }
};

std::string ExecutableRecorderScript() {
    // The script records its $0 and then its argument count in brackets, so a direct start with no
    // arguments records "<path>[0]"; it writes to a .part file and moves it into place.
    return "#!/bin/sh\nprintf '%s' \"$0\" > \"$RVT_RECORDER_OUT.part\" && "
           "printf '[%s]' \"$#\" >> \"$RVT_RECORDER_OUT.part\" && "
           "mv \"$RVT_RECORDER_OUT.part\" \"$RVT_RECORDER_OUT\"\n";
}

TEST_F(ShellFixture, ProgramsStartDirectlyWithThePathAsArgumentZeroOnly) {
    for (const char* base : kHostileNames) {
        const std::string name = std::string(base) + ".sh";
        // Each hostile name is used as a real file name, so any shell parsing of the path would
        // break the start or create an INJECTED file.
        WriteBytes(disc + "/" + name, ExecutableRecorderScript());
        // owner_all includes the execute bit, which a direct start needs.
        fs::permissions(disc + "/" + name, fs::perms::owner_all);
        EXPECT_GT(shell.ShellOpen(name, OpenAs::Program), 32) << name;
        // $0 is the absolute path under disc, and "[0]" shows the program got no arguments.
        EXPECT_EQ(Recorded(), disc + "/" + name + "[0]") << name;
        EXPECT_TRUE(OurChildren().empty()) << "the started program must not be our child";
    }
    ExpectNothingElseRan();
}

TEST_F(ShellFixture, StoredPathsAreResolvedBeforeStarting) {
    WriteBytes(disc + "/Setup/Install.sh", ExecutableRecorderScript());
    fs::permissions(disc + "/Setup/Install.sh", fs::perms::owner_all);
    // Both the backslash and the case differ from the file on disk, so the start succeeds only
    // after the stored path is resolved.
    EXPECT_GT(shell.ShellOpen("setup\\INSTALL.SH", OpenAs::Program), 32);
    EXPECT_EQ(Recorded(), disc + "/Setup/Install.sh[0]");
}

TEST_F(ShellFixture, LongRunningProgramsAreNotWaitedForAndLeaveNoZombie) {
    // The script creates the record file at once and then sleeps for 2 seconds.
    WriteBytes(disc + "/slow.sh", "#!/bin/sh\ntouch \"$RVT_RECORDER_OUT\"\nexec sleep 2\n");
    fs::permissions(disc + "/slow.sh", fs::perms::owner_all);
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_GT(shell.ShellOpen("slow.sh", OpenAs::Program), 32);
    // ShellOpen must return within a second, well before the 2-second sleep ends.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
    EXPECT_TRUE(OurChildren().empty());
    Recorded();  // it did start
}

TEST_F(ShellFixture, DocumentsGoToTheDefaultApplicationAsAbsolutePaths) {
    for (const char* base : kHostileNames) {
        const std::string name = std::string(base) + ".avi";
        WriteBytes(disc + "/" + name, std::string("RIFF\0\0\0\0AVI LIST", 16));
        EXPECT_GT(shell.ShellOpen(name, OpenAs::Document), 32) << name;
        EXPECT_TRUE(OurChildren().empty()) << "the application must not be left to us to reap";
        // The record is the absolute path and a single NUL, so the application got exactly one
        // argument: the name, unsplit.
        EXPECT_EQ(Recorded(), disc + "/" + name + std::string(1, '\0')) << name;
    }
    ExpectNothingElseRan();
}

TEST_F(ShellFixture, ReportsTheProcessItStarted) {
    // A program: the process is the program itself.
    WriteBytes(disc + "/wait.sh", "#!/bin/sh\necho $$ > \"$RVT_RECORDER_OUT.part\"\n"
                                  "mv \"$RVT_RECORDER_OUT.part\" \"$RVT_RECORDER_OUT\"\nexec sleep 1\n");
    fs::permissions(disc + "/wait.sh", fs::perms::owner_all);
    ASSERT_GT(shell.ShellOpen("wait.sh", OpenAs::Program), 32);
    const ProcessId pid = shell.LastStartedProcess();
    EXPECT_EQ(Recorded(), std::to_string(pid) + "\n");
    EXPECT_TRUE(shell.ProcessRunning(pid));
    // WaitFor's result shows the process ended within its wait.
    EXPECT_TRUE(WaitFor([&] { return !shell.ProcessRunning(pid); })) << "it ended";

    // A document: the application GIO started for it.
    WriteBytes(disc + "/movie.avi", std::string("RIFF\0\0\0\0AVI ", 12));
    ASSERT_GT(shell.ShellOpen("movie.avi", OpenAs::Document), 32);
    EXPECT_GT(shell.LastStartedProcess(), 0);
    Recorded();

    // A failed open must reset the last started process to 0, not keep the pid from before.
    EXPECT_EQ(shell.ShellOpen("missing.avi", OpenAs::Document), kShellFileNotFound);
    EXPECT_EQ(shell.LastStartedProcess(), 0) << "nothing started";
    EXPECT_FALSE(shell.ProcessRunning(0));
}

// In Program mode, files that are not native executables are opened as documents instead. A record
// of path plus NUL, not "<path>[0]", shows the default application got the file and the file was
// not run.
TEST_F(ShellFixture, FilesThatAreNoNativeProgramGoToTheDefaultApplication) {
    struct Case {
        const char* name;
        std::string content;
        bool executableBit;
    } cases[] = {
        // Removable media often mark every file executable.
        {"movie.avi", std::string("RIFF\0\0\0\0AVI ", 12), true},
        // Windows programs are opened by what registered for them (Wine).
        {"KelpaSetup.exe", std::string("MZ\x90\0\3\0\0\0", 8), true},
        {"script.sh", ExecutableRecorderScript(), false},
        {"notes.txt", "just text\n", false},
    };
    for (const Case& c : cases) {
        WriteBytes(disc + "/" + c.name, c.content);
        fs::permissions(disc + "/" + c.name,
                        c.executableBit ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_GT(shell.ShellOpen(c.name, OpenAs::Program), 32) << c.name;
        EXPECT_EQ(Recorded(), disc + "/" + c.name + std::string(1, '\0')) << c.name;
    }
}

TEST_F(ShellFixture, DocumentsAreNeverRunWhateverTheyAre) {
    // Each of these would record "<its path>[0]" if it were run; the default
    // application records the path with a NUL byte after it.
    WriteBytes(disc + "/tool.sh", ExecutableRecorderScript());
    fs::permissions(disc + "/tool.sh", fs::perms::owner_all);
    WriteBytes(disc + "/movie.avi", ExecutableRecorderScript());
    fs::permissions(disc + "/movie.avi", fs::perms::owner_all);
    // A link to the executable script under a document name; the record must name the link's own
    // path.
    fs::create_symlink("tool.sh", disc + "/linked.avi");
    // A link to the recorder binary itself: if run directly, it would get no arguments and record
    // nothing but an empty file.
    fs::create_symlink(RVT_TEST_RECORDER, disc + "/program.avi");
    for (const char* name : {"movie.avi", "linked.avi", "program.avi", "tool.sh"}) {
        EXPECT_GT(shell.ShellOpen(name, OpenAs::Document), 32) << name;
        EXPECT_EQ(Recorded(), disc + "/" + name + std::string(1, '\0')) << name;
    }
}

TEST_F(ShellFixture, FailuresFollowTheResultConvention) {
    WriteBytes(disc + "/blob.rvtdata", std::string(64, '\0'));
    fs::create_directories(disc + "/sub");
    struct Case {
        const char* stored;
        int expected;
    } cases[] = {
        {"", kShellFileNotFound},
        {"missing.avi", kShellFileNotFound},
        {"sub\\missing.avi", kShellFileNotFound},
        {"nodir\\missing.avi", kShellFileNotFound},
        {"blob.rvtdata", kShellNoAssociation},  // no application for its type
    };
    // Each stored name gives the same result whether opened as a document or as a program.
    for (const Case& c : cases)
        for (OpenAs as : {OpenAs::Document, OpenAs::Program})
            EXPECT_EQ(shell.ShellOpen(c.stored, as), c.expected) << c.stored;
    // The recorder output was never created, so no case started anything.
    EXPECT_FALSE(fs::exists(out)) << "nothing may start on failure";
}

TEST(SpawnDetached, ReportsAProgramThatCannotRun) {
    TempDir dir;
    // A script whose interpreter is missing fails at exec time.
    WriteBytes(dir / "broken.sh", "#!/nonexistent/interpreter\n");
    fs::permissions(dir / "broken.sh", fs::perms::owner_all);
    EXPECT_EQ(SpawnDetached(dir / "broken.sh"), kShellFileNotFound);
    EXPECT_TRUE(OurChildren().empty());
    // A program that starts and ends at once still counts as success.
    EXPECT_GT(SpawnDetached("/bin/true"), 32);
}

// Native means the execute bit is set and the file starts as an ELF file or with "#!"; an MZ
// program, data or an empty file is not native even when marked executable.
TEST(IsNativeExecutable, OnlyExecutableElfOrScripts) {
    TempDir dir;
    struct Case {
        const char* name;
        std::string content;
        bool exec;
        bool native;
    } cases[] = {
        {"elf",
         "\x7F"
         "ELF\2\1\1",
         true, true},
        {"script", "#!/bin/sh\n", true, true},
        {"script-no-x", "#!/bin/sh\n", false, false},
        {"mz.exe", "MZ\x90\0", true, false},
        {"data", "RIFF", true, false},
        {"empty", "", true, false},
    };
    for (const Case& c : cases) {
        WriteBytes(dir / c.name, c.content);
        fs::permissions(dir / c.name, c.exec ? fs::perms::owner_all : fs::perms::owner_read);
        EXPECT_EQ(IsNativeExecutable(dir / c.name), c.native) << c.name;
    }
    fs::create_directories(dir / "folder");
    // A directory is never native, though directories have execute bits.
    EXPECT_FALSE(IsNativeExecutable(dir / "folder"));
}

}  // namespace

// ---- Players started so that their window can be reached on Wayland

TEST(ReachableStart, KnownPlayersByTheirProgramsName) {
    // Players are matched by the last part of the path, so "/usr/bin/totem" matches while
    // "totem-helper" does not.
    const auto totem = ReachableStartFor("/usr/bin/totem");
    ASSERT_TRUE(totem);
    EXPECT_EQ(totem->variable + "=" + totem->value, "GDK_BACKEND=x11");
    const auto haruna = ReachableStartFor("haruna");
    ASSERT_TRUE(haruna);
    EXPECT_EQ(haruna->variable + "=" + haruna->value, "QT_QPA_PLATFORM=xcb");
    const auto mpv = ReachableStartFor("mpv");
    ASSERT_TRUE(mpv);
    // mpv gets a command-line option and no variable.
    EXPECT_EQ(mpv->option, "--fs");
    EXPECT_TRUE(mpv->variable.empty());
    // Reached through their media player interface; or unknown.
    for (const char* other : {"celluloid", "vlc", "dragon", "flatpak", "env", "totem-helper"})
        EXPECT_FALSE(ReachableStartFor(other)) << other;
}

// The option is inserted right after the program word, and the other words keep their quoting;
// splitting the result again must give the listed words.
TEST(ReachableStart, TheOptionGoesFirstAndTheLineKeepsItsWords) {
    struct Case {
        const char* exec;
        std::vector<std::string> words;
    } cases[] = {
        {"mpv --player-operation-mode=pseudo-gui -- %U", {"mpv", "--fs", "--player-operation-mode=pseudo-gui", "--", "%U"}},
        {"mpv", {"mpv", "--fs"}},
        {"\"/opt/my player/mpv\" 'a b' %f", {"/opt/my player/mpv", "--fs", "a b", "%f"}},
    };
    for (const Case& c : cases) {
        const auto line = CommandLineWithOption(c.exec, "--fs");
        ASSERT_TRUE(line) << c.exec;
        gint argc = 0;
        gchar** argv = nullptr;
        // g_shell_parse_argv splits with shell quoting rules; the result is freed with g_strfreev.
        ASSERT_TRUE(g_shell_parse_argv(line->c_str(), &argc, &argv, nullptr)) << *line;
        EXPECT_EQ(std::vector<std::string>(argv, argv + argc), c.words) << *line;
        g_strfreev(argv);
    }
    // A line that cannot be split gives no result at all.
    EXPECT_FALSE(CommandLineWithOption("mpv 'unterminated", "--fs"));
}

// The environment of the started program, as NAME=value lines.
std::set<std::string> ReadEnvironment(const std::string& file) {
    // The recorder separates entries with NUL bytes, so that is the split character.
    std::set<std::string> vars;
    std::istringstream in(ReadBytes(file));
    for (std::string v; std::getline(in, v, '\0');) vars.insert(v);
    return vars;
}

std::set<std::string> OwnEnvironment() {
    std::set<std::string> vars;
    for (char** v = environ; *v; ++v) vars.insert(*v);
    return vars;
}

TEST_F(ShellFixture, AReachableStartSetsOnlyItsOneVariableOrOption) {
    const std::string envOut = dir / "environment";
    // Also asks the recorder to write its environment to this file before its arguments.
    const ScopedEnv recordEnvironment("RVT_RECORDER_ENV_OUT", envOut.c_str());
    WriteBytes(disc + "/movie.mp4", std::string("\0\0\0\x18" "ftypmp42\0\0\0\0mp42isom", 24));
    WriteBytes(disc + "/movie.mkv", std::string("\x1A\x45\xDF\xA3\x93\x42\x82\x88matroska", 16));
    struct Case {
        const char* name;
        const char* wayland;
        PlayerStart start;
        const char* file;
        std::string added;                // the one variable the player gets, if any
        std::vector<std::string> args;  // what it was given
        bool activated;                 // through D-Bus activation (GLib spawns it without a bus)
    } cases[] = {
        {"GTK player on Wayland", "wayland-rvt", PlayerStart::Reachable, "movie.mp4", "GDK_BACKEND=x11",
         {disc + "/movie.mp4"}, false},
        {"as the desktop starts it", "wayland-rvt", PlayerStart::AsTheDesktopDoes, "movie.mp4", "",
         {disc + "/movie.mp4"}, true},
        {"on X11 nothing changes", nullptr, PlayerStart::Reachable, "movie.mp4", "", {disc + "/movie.mp4"}, true},
        {"mpv on Wayland", "wayland-rvt", PlayerStart::Reachable, "movie.mkv", "",
         {"--fs", "--player-operation-mode=pseudo-gui", "--", disc + "/movie.mkv"}, false},
    };
    for (const Case& c : cases) {
        // A DISPLAY is always present, Wayland is on or off per case, and XDG_SESSION_TYPE is
        // unset, so only WAYLAND_DISPLAY decides whether the session counts as Wayland.
        const ScopedEnv display("DISPLAY", ":99");
        const ScopedEnv wayland("WAYLAND_DISPLAY", c.wayland);
        const ScopedEnv type("XDG_SESSION_TYPE", nullptr);
        // Taken after those variables are set, so they do not count as added by the start.
        const std::set<std::string> before = OwnEnvironment();
        // Cleared so this case's environment record comes from this start.
        fs::remove(envOut);
        ASSERT_GT(shell.ShellOpen(c.file, OpenAs::Document, {c.start, {}}), 32) << c.name;
        // An activated application has no pid here; a spawned one must have one.
        EXPECT_EQ(shell.LastStartedProcess() > 0, !c.activated) << c.name;
        EXPECT_EQ(shell.LastActivatedName(), c.activated ? "rvt-totem" : "") << c.name;
        std::string expectedArgs;
        for (const std::string& a : c.args) expectedArgs += a + std::string(1, '\0');
        EXPECT_EQ(Recorded(), expectedArgs) << c.name;
        std::set<std::string> added;
        for (const std::string& v : ReadEnvironment(envOut))
            if (!before.count(v) && v.rfind("GIO_LAUNCHED_DESKTOP_FILE", 0) != 0) added.insert(v);
        EXPECT_EQ(added, c.added.empty() ? std::set<std::string>{} : std::set<std::string>{c.added}) << c.name;
    }
}

// An application that D-Bus activation cannot start: the open reports
// success (the answer comes later), then the failure arrives through the
// event loop.
TEST_F(ShellFixture, AnActivationThatFailsIsReportedLate) {
    // Skipped when no dbus-daemon is available to this build.
    if (std::string(RVT_DBUS_DAEMON).empty()) GTEST_SKIP() << "no dbus-daemon";
    fs::create_directories(dir / "runtime");
    QProcess bus;
    // A private session bus on a socket in the temporary directory; --print-address=1 writes its
    // address to standard output.
    bus.start(QStringLiteral(RVT_DBUS_DAEMON),
              {"--session", "--nofork", "--print-address=1",
               "--address=unix:path=" + QString::fromStdString(dir / "runtime/bus")});
    ASSERT_TRUE(bus.waitForStarted(10000));
    QByteArray address;
    // Output is collected until a full line arrives, for up to 10 seconds.
    ASSERT_TRUE(WaitFor([&] { return (address += bus.readAllStandardOutput()).contains('\n'); }, 10000));
    const ScopedEnv busAddress("DBUS_SESSION_BUS_ADDRESS", address.trimmed().toStdString());
    WriteBytes(disc + "/movie.wmv", std::string("\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C", 16));

    int late = 0;
    // ShellOpen returns success at once; the callback receives the real result later, through the
    // event loop.
    EXPECT_GT(shell.ShellOpen("movie.wmv", OpenAs::Document, {PlayerStart::AsTheDesktopDoes, [&](int r) { late = r; }}),
              32);
    EXPECT_EQ(shell.LastActivatedName(), "org.rvtdisc.TestBrokenPlayer");
    EXPECT_EQ(shell.LastStartedProcess(), 0);
    EXPECT_TRUE(WaitFor([&] { return late != 0; }, 10000)) << "the failure never came";
    // The late result is the no-association code, not a generic failure.
    EXPECT_EQ(late, kShellNoAssociation);
    // The private bus is stopped so it does not outlive the test.
    bus.terminate();
    bus.waitForFinished(5000);
}
