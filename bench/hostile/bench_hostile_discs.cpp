// Hostile discs: for each case, the time until the launcher shows its window
// (painted) or a box, and its peak memory; the same for rvt-descriptor and
// the editor's Open and Save As where a case concerns them, and for images
// rvt-disc builds of hostile sources. Each figure is also given as a ratio
// to its baseline, measured in the same run: the same program on a plain
// disc, and for the images xorriso alone on the same folder. Every program
// runs once untimed on its baseline first.
//   bench_hostile_discs [--work DIR] [--only NAME] [--other-rvt-disc PROGRAM]
// Big files are made once under the work folder (default: hostile-discs in
// the build tree) and kept for later runs. --other-rvt-disc times a second
// rvt-disc (a build of another commit) on the image cases, beside this one.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "HostileFiles.h"
#include "benchsupport/Isolation.h"
#include "platform/X11Windows.h"
#include "testsupport/PrivateX.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// The launcher's main window title. Its painted background marks a successful start, and it is one
// of the titles waited away between runs.
constexpr const char* kMainTitle = "Kelpa launching system V1.1";
constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
constexpr int kBig = 10000;  // pixels per side of the huge pictures

// The absolute work folder. Cases, cached files, shots and the shared wine and XDG folders all
// live under it. main sets it before any case runs.
fs::path g_work;
// The private X display given to every child.
std::string g_display;

// Milliseconds elapsed since t on the monotonic clock, as a fraction.
double MsSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// ---------------------------------------------------------------- child processes

struct Child {
    // Stays -1 only if the constructor was never run to the fork.
    pid_t pid = -1;
    // Set once the child has been reaped. From then on, status, maxRssKb and cpuMs hold final
    // values and Poll and Kill do nothing more.
    bool exited = false;
    int status = 0;
    // Peak resident size in KiB, taken from wait4's rusage; Linux reports ru_maxrss in kilobytes.
    long maxRssKb = 0;
    double cpuMs = 0;  // user and system time used

    // argv and envp point into the caller's strings, which outlive the fork. The child changes to
    // cwd, sends standard output and standard error to the two files, and runs argv[0] with
    // execve. execve does no PATH search, so args[0] must be a path. Exit 126 marks a failed chdir
    // and 127 a failed exec.
    Child(const std::vector<std::string>& args, const fs::path& cwd, const std::vector<std::string>& env,
          const fs::path& output, const fs::path& errors) {
        std::vector<char*> argv, envp;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        pid = ::fork();
        if (pid == 0) {
            if (::chdir(cwd.c_str()) != 0) ::_exit(126);
            const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out >= 0) ::dup2(out, 1);
            if (err >= 0) ::dup2(err, 2);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
    }
    // Reaps without blocking and records final memory and CPU once the child has ended. It returns
    // true from then on.
    bool Poll() {
        if (exited) return true;
        rusage ru{};
        if (::wait4(pid, &status, WNOHANG, &ru) == pid) {
            exited = true;
            maxRssKb = ru.ru_maxrss;
            cpuMs = CpuOf(ru);
        }
        return exited;
    }
    // The peak resident size so far, while it runs.
    long PeakKb() const {
        // VmHWM is the kernel's high-water mark of resident memory in kB. The result is 0 once the
        // process is gone or the line is absent.
        std::ifstream in("/proc/" + std::to_string(pid) + "/status");
        std::string key;
        long value = 0;
        while (in >> key) {
            if (key == "VmHWM:") {
                in >> value;
                return value;
            }
            // Skips the rest of the line so the next token read is the next key.
            in.ignore(1 << 12, '\n');
        }
        return 0;
    }
    void Kill() {
        if (exited) return;
        // The peak is read before the kill, because once the child is reaped its /proc entry is
        // gone.
        const long peak = PeakKb();
        ::kill(pid, SIGKILL);
        rusage ru{};
        ::wait4(pid, &status, 0, &ru);
        exited = true;
        // Keeps the larger of the live reading and the kernel's final figure.
        maxRssKb = std::max(peak, long(ru.ru_maxrss));
        cpuMs = CpuOf(ru);
    }
    // Adds user and system seconds as milliseconds, plus microseconds divided by 1000. For
    // example, 1 s 500000 µs of user time and 250000 µs of system time give 1750 ms.
    static double CpuOf(const rusage& ru) {
        return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1000 +
               double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1000;
    }
    // Kills and reaps any child still running when the object leaves scope.
    ~Child() { Kill(); }
};

// Copies the bench's environment minus the display, Qt platform, wine prefix, every XDG_ variable
// and the D-Bus address, then sets each of them anew. Wine and XDG config and data are shared
// under the work folder, where main writes the default-application files. Cache and runtime
// folders belong to the case. The two RVT_BENCH paths are where the test script and the recorder
// leave their traces.
std::vector<std::string> Environment(const fs::path& caseDir) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string s = *e;
        for (const char* drop : {"DISPLAY=", "QT_QPA_PLATFORM=", "WINEPREFIX=", "XDG_", "DBUS_SESSION_BUS_ADDRESS="})
            if (s.rfind(drop, 0) == 0) goto skip;
        env.push_back(s);
    skip:;
    }
    const fs::path home = caseDir / "home";
    fs::create_directories(home / "runtime");
    // The runtime folder is made private to the owner.
    fs::permissions(home / "runtime", fs::perms::owner_all);
    env.push_back("DISPLAY=" + g_display);
    env.push_back("QT_QPA_PLATFORM=xcb");
    env.push_back("WINEPREFIX=" + (g_work / "wine").string());
    env.push_back("XDG_CONFIG_HOME=" + (g_work / "xdg/config").string());
    env.push_back("XDG_DATA_HOME=" + (g_work / "xdg/data").string());
    env.push_back("XDG_CACHE_HOME=" + (home / "cache").string());
    env.push_back("XDG_RUNTIME_DIR=" + (home / "runtime").string());
    env.push_back("DBUS_SESSION_BUS_ADDRESS=disabled:");
    env.push_back("RVT_BENCH_MARKER=" + (caseDir / "program-ran").string());
    env.push_back("RVT_BENCH_OPENED=" + (caseDir / "opened").string());
    return env;
}

// ---------------------------------------------------------------- the screen

rvt::platform::X11DesktopWindows* g_windows = nullptr;

// Grabs the single pixel at (3, 3) of the window and compares it with the expected background. A
// null grab counts as not painted.
bool Painted(rvt::platform::WindowId id, QColor background) {
    const QImage px = QGuiApplication::primaryScreen()->grabWindow(WId(id), 3, 3, 1, 1).toImage();
    return !px.isNull() && QColor(px.pixel(0, 0)) == background;
}

// Runs xdotool to move the pointer to (x, y) relative to the window and press button 1, waiting
// until xdotool ends.
void Click(rvt::platform::WindowId id, int x, int y) {
    QProcess::execute(QStringLiteral("xdotool"), {"mousemove", "--window", QString::number(id), QString::number(x),
                                                  QString::number(y), "click", "1"});
}

// A mapped window with exactly this title (programs keep unmapped windows
// with their application's name too), or 0.
rvt::platform::WindowId VisibleWindow(const char* title) {
    // The title is wrapped in ^ and $, so only whole-title matches count. The first id printed is
    // returned, or 0 when nothing is found or no output arrives within 5 s.
    QProcess p;
    p.start(QStringLiteral("xdotool"),
            {"search", "--onlyvisible", "--name", QStringLiteral("^%1$").arg(QString::fromLatin1(title))});
    p.waitForFinished(5000);
    return p.readAllStandardOutput().split('\n').value(0).trimmed().toULongLong();
}

// ---------------------------------------------------------------- cases

enum class Run { Launcher, LauncherInfo, LauncherPlay, Descriptor, EditorOpen, EditorSave, DiscImage };

// name is what --only matches against. make fills an empty case folder.
struct Case {
    std::string name;
    Run run;
    std::function<void(const fs::path& disc)> make;
};

// ms stays -1 when no time was taken, which the table prints as "-". peakKb is in KiB.
struct Result {
    double ms = -1;
    double cpuMs = 0;
    long peakKb = 0;
    std::string outcome;
};

// Every line ends with CR LF, including the last.
std::string Crlf(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\r\n";
    return s;
}

// The sixteen lines with the given fields replaced (1-based line numbers).
std::string Descriptor(std::vector<std::pair<int, std::string>> fields) {
    std::vector<std::string> lines = {
        "Hostile disc", "", "", "", "", "", "", "1", "0", "0", "1:30", "English", "128 kbit/s", "Nobody", "1 of 1", ""};
    // Numbers are 1-based, so {16, "about.txt"} replaces the last entry.
    for (auto& [n, v] : fields) lines[std::size_t(n - 1)] = v;
    return Crlf(lines);
}

// Creates the parent folders first. The stream is a temporary, closed at the end of the statement.
void Write(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// A big shared file, made once.
fs::path Cached(const std::string& name, const std::function<void(const std::string&)>& make) {
    // The file is built as name.part and renamed only when make returns. An interrupted run
    // therefore never leaves a file that later runs take as complete.
    const fs::path p = g_work / "cache" / name;
    if (!fs::exists(p)) {
        fs::create_directories(p.parent_path());
        std::fprintf(stderr, "making %s ...\n", name.c_str());
        make((p.string() + ".part"));
        fs::rename(p.string() + ".part", p);
    }
    return p;
}

// Links the cached picture into the disc instead of copying it, and names it in the given
// descriptor line.
void LinkPicture(const fs::path& disc, const std::string& name, const fs::path& target, int line) {
    fs::create_symlink(target, disc / name);
    Write(disc / "rvt.ini", Descriptor({{line, name}}));
}

// A case's 1-based position in this list names its folder under cases, so the order fixes the
// folder numbers.
std::vector<Case> Cases() {
    using namespace rvt::bench;
    std::vector<Case> c;
    // The FIFO has no writer, so opening it for reading blocks. The /dev/zero and /dev/urandom
    // links give input that never ends.
    auto fifo = [](const fs::path& disc) { ::mkfifo((disc / "rvt.ini").c_str(), 0644); };
    auto zero = [](const fs::path& disc) { fs::create_symlink("/dev/zero", disc / "rvt.ini"); };
    auto urandom = [](const fs::path& disc) { fs::create_symlink("/dev/urandom", disc / "rvt.ini"); };
    for (Run r : {Run::Launcher, Run::Descriptor, Run::EditorOpen}) {
        c.push_back({"descriptor is a FIFO", r, fifo});
        c.push_back({"descriptor links to /dev/zero", r, zero});
        c.push_back({"descriptor links to /dev/urandom", r, urandom});
    }
    auto title = [](std::uint64_t size) {
        return [size](const fs::path& disc) {
            const std::string rest = Descriptor({}).substr(std::string("Hostile disc").size());
            WriteRepeated((disc / "rvt.ini").string(), "", "The Lighthouse Keeper ", size, rest);
        };
    };
    for (Run r : {Run::Launcher, Run::Descriptor}) {
        c.push_back({"200 MB title", r, title(200 * kMiB)});
        c.push_back({"1 GB title", r, title(1024 * kMiB)});
        // 30ull << 30 is 30 GiB. The file holds 300 KiB of 'T', the other fifteen lines, and then
        // a hole.
        c.push_back({"300 KB title in a 30 GB sparse file", r, [](const fs::path& disc) {
                         const std::string head = std::string(300 * 1024, 'T') + Descriptor({}).substr(12);
                         WriteSparse((disc / "rvt.ini").string(), head, 30ull << 30);
                     }});
    }
    auto word = [](std::uint64_t size) {
        return [size](const fs::path& disc) {
            WriteRepeated((disc / "word.txt").string(), "", "w", size, "");
            Write(disc / "rvt.ini", Descriptor({{16, "word.txt"}}));
        };
    };
    c.push_back({"description: one 1 MB word", Run::LauncherInfo, word(kMiB)});
    c.push_back({"description: one 4 MB word", Run::LauncherInfo, word(4 * kMiB)});
    c.push_back({"description: one 32 MB word", Run::LauncherInfo, word(32 * kMiB)});
    c.push_back({"description: 32 MB of short lines", Run::LauncherInfo, [](const fs::path& disc) {
                     WriteRepeated((disc / "lines.txt").string(), "", "The keeper climbs the stairs.\r\n", 32 * kMiB,
                                   "");
                     Write(disc / "rvt.ini", Descriptor({{16, "lines.txt"}}));
                 }});
    // The file is sparse, so 1 GB of zeros takes no disk.
    c.push_back({"description: 1 GB of NUL bytes, no line end", Run::LauncherInfo, [](const fs::path& disc) {
                     WriteSparse((disc / "nul.txt").string(), "", 1024 * kMiB);
                     Write(disc / "rvt.ini", Descriptor({{16, "nul.txt"}}));
                 }});
    struct Pic {
        const char* what;
        const char* file;
        std::function<void(const std::string&)> make;
    };
    const Pic pics[] = {
        {"10000 x 10000 BMP", "huge.bmp", [](const std::string& p) { WriteHugeBmp(p, kBig, kBig); }},
        {"10000 x 10000 GIF", "huge.gif", [](const std::string& p) { WriteHugeGif(p, kBig, kBig); }},
        {"10000 x 10000 baseline JPEG", "huge.jpg", [](const std::string& p) { WriteHugeJpeg(p, kBig, kBig, false); }},
        {"10000 x 10000 progressive JPEG", "huge-progressive.jpg",
         [](const std::string& p) { WriteHugeJpeg(p, kBig, kBig, true); }},
    };
    // file and make are copied into each lambda because pics ends with Cases. The cached picture
    // is made the first time a case using it runs.
    for (const Pic& p : pics) {
        const std::string file = p.file;
        const auto make = p.make;
        c.push_back({std::string("thumbnail: ") + p.what, Run::Launcher,
                     [file, make](const fs::path& disc) { LinkPicture(disc, file, Cached(file, make), 5); }});
        c.push_back({std::string("front cover: ") + p.what, Run::Launcher,
                     [file, make](const fs::path& disc) { LinkPicture(disc, file, Cached(file, make), 3); }});
    }
    // A zero-byte file with a GIF name, given as the thumbnail.
    c.push_back({"thumbnail: empty .gif", Run::Launcher, [](const fs::path& disc) {
                     Write(disc / "thumb.gif", "");
                     Write(disc / "rvt.ini", Descriptor({{5, "thumb.gif"}}));
                 }});
    // The script only creates the marker file. With link false it is itself named movie.avi. With
    // link true, movie.avi is a relative link to tool.sh. Both are executable by everyone.
    auto program = [](bool link) {
        return [link](const fs::path& disc) {
            const fs::path script = disc / (link ? "tool.sh" : "movie.avi");
            Write(script, "#!/bin/sh\n: > \"$RVT_BENCH_MARKER\"\n");
            fs::permissions(script, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
            if (link) fs::create_symlink("tool.sh", disc / "movie.avi");
            Write(disc / "rvt.ini", Descriptor({{2, "movie.avi"}}));
        };
    };
    c.push_back({"video is an executable script", Run::LauncherPlay, program(false)});
    c.push_back({"video links to a program", Run::LauncherPlay, program(true)});
    // rvt-disc build --iso: the volume id of a huge title; many files in one
    // folder.
    c.push_back({"image: 1 GB title", Run::DiscImage, [](const fs::path& disc) {
                     // The 1 GiB descriptor is written once. A hard link puts it in the source
                     // folder without a copy, and removing the case later leaves the cached file.
                     const fs::path descriptor = Cached("title-1g.ini", [](const std::string& p) {
                         const std::string rest = Descriptor({}).substr(std::string("Hostile disc").size());
                         WriteRepeated(p, "", "The Lighthouse Keeper ", 1024 * kMiB, rest);
                     });
                     fs::create_directories(disc / "source");
                     fs::create_hard_link(descriptor, disc / "source/rvt.ini");
                 }});
    auto manyFiles = [](int n) {
        return [n](const fs::path& disc) {
            Write(disc / "source/rvt.ini", Descriptor({}));
            fs::create_directories(disc / "source/Files");
            // Empty files file0.txt up to file(n-1).txt.
            for (int i = 0; i < n; ++i) Write(disc / "source/Files" / ("file" + std::to_string(i) + ".txt"), "");
        };
    };
    for (const int n : {5000, 20000}) {
        const std::string name = "image: " + std::to_string(n) + " files in one folder";
        c.push_back({name, Run::DiscImage, manyFiles(n)});
    }
    // The FIFO has no reader, so opening it for writing blocks.
    c.push_back({"save onto a FIFO", Run::EditorSave,
                 [](const fs::path& disc) { ::mkfifo((disc / "rvt.ini").c_str(), 0644); }});
    // The link's folder exists but its target does not. main afterwards reports whether the link
    // survived and whether the save went through it.
    c.push_back({"save onto a dangling link", Run::EditorSave, [](const fs::path& disc) {
                     fs::create_directories(disc / "real");
                     fs::create_symlink("real/made.ini", disc / "rvt.ini");
                 }});
    return c;
}

// ---------------------------------------------------------------- runs

std::string ExitText(const Child& ch) {
    // A killed child shows its signal number, for example 9 after Kill.
    if (WIFSIGNALED(ch.status)) return "killed by signal " + std::to_string(WTERMSIG(ch.status));
    return "exit " + std::to_string(WEXITSTATUS(ch.status));
}

// Waits until the windows of the last run are gone from the server.
void WaitForNoLauncherWindows() {
    // Polls for up to 5 s and returns as soon as none of the titles is visible. After 5 s it
    // carries on regardless.
    const auto t0 = Clock::now();
    while (MsSince(t0) < 5000) {
        bool any = false;
        for (const char* title : {kMainTitle, "RVTLauncher", "Error", "Confirm", "Movie-info"})
            any = any || VisibleWindow(title);
        if (!any) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void SaveShot(rvt::platform::WindowId id, const fs::path& file) {
    fs::create_directories(file.parent_path());
    QGuiApplication::primaryScreen()->grabWindow(WId(id)).save(QString::fromStdString(file.string()));
}

// Time runs from the fork to the first of three events: the child ending, the main window painted
// in its 0x00007D background, or a known box appearing. The limit is 60 s. LauncherInfo and
// LauncherPlay then click in the main window and report what follows.
Result RunLauncher(Run run, const fs::path& disc, const std::string& launcher) {
    WaitForNoLauncherWindows();
    const fs::path shot = g_work / "shots" / (disc.filename().string() + ".png");
    Result r;
    const auto t0 = Clock::now();
    // Both output streams go to the same log file.
    Child ch({launcher}, disc, Environment(disc), disc / "launcher.log", disc / "launcher.log");
    rvt::platform::WindowId main = 0;
    while (MsSince(t0) < 60000) {
        if (ch.Poll()) {
            r.ms = MsSince(t0);
            r.outcome = "ended (" + ExitText(ch) + ") before any window";
            r.peakKb = ch.maxRssKb;
            r.cpuMs = ch.cpuMs;
            return r;
        }
        // The main window is looked up until found, then reused.
        if (!main) main = g_windows->FindWindowByTitle(kMainTitle);
        // Requiring the painted background means the window has been drawn, not merely mapped.
        if (main && Painted(main, QColor(0, 0, 0x7D))) break;
        bool box = false;
        for (const char* caption : {"RVTLauncher", "Error", "Confirm"}) {
            if (const auto id = VisibleWindow(caption)) {
                r.ms = MsSince(t0);
                r.outcome = std::string("box \"") + caption + "\" (" + shot.filename().string() + ")";
                // The time is taken first. The 200 ms pause lets the box draw before the shot.
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                SaveShot(id, shot);
                box = true;
                break;
            }
        }
        if (box) {
            ch.Kill();
            r.peakKb = ch.maxRssKb;
            r.cpuMs = ch.cpuMs;
            return r;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The loop ends either by the painted break or by the 60 s limit. This test tells the two
    // apart.
    if (!main || MsSince(t0) >= 60000) {
        ch.Kill();
        r.peakKb = ch.maxRssKb;
        r.cpuMs = ch.cpuMs;
        r.outcome = "nothing shown within 60 s";
        return r;
    }
    r.ms = MsSince(t0);
    r.outcome = "main window";
    // For the movie information, time runs from the click. ms goes back to -1, so a window that
    // never comes prints "-".
    if (run == Run::LauncherInfo) {
        const auto t1 = Clock::now();
        Click(main, 69, 163);
        r.outcome = "no movie information window within 60 s";
        r.ms = -1;
        // The loop also stops if the launcher ends, which keeps the no-window outcome.
        while (MsSince(t1) < 60000 && !ch.Poll()) {
            if (const auto id = VisibleWindow("RVTLauncher")) {
                r.ms = MsSince(t1);
                r.outcome = "box \"RVTLauncher\" after the click (" + shot.filename().string() + ")";
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                SaveShot(id, shot);
                break;
            }
            const auto info = VisibleWindow("Movie-info");
            // The information window counts only once painted in its 0x404040 background.
            if (info && Painted(info, QColor(0x40, 0x40, 0x40))) {
                r.ms = MsSince(t1);
                r.outcome = "movie information window (after the click)";
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    } else if (run == Run::LauncherPlay) {
        Click(main, 429, 196);
        const auto t1 = Clock::now();
        // Waits up to 3 s for either trace. opened is written by the recorder through
        // RVT_BENCH_OPENED, and program-ran by the script through RVT_BENCH_MARKER.
        while (MsSince(t1) < 3000 && !fs::exists(disc / "opened") && !fs::exists(disc / "program-ran"))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // a late second start would show too
        r.outcome = std::string("program ran: ") + (fs::exists(disc / "program-ran") ? "YES" : "no") +
                    "; default application asked: " + (fs::exists(disc / "opened") ? "yes" : "no");
        if (const auto id = VisibleWindow("RVTLauncher")) {
            r.outcome += "; box \"RVTLauncher\" (" + shot.filename().string() + ")";
            SaveShot(id, shot);
        }
    }
    // The launcher does not end by itself. Killing it here makes peak memory and CPU cover the
    // whole run.
    ch.Kill();
    r.peakKb = ch.maxRssKb;
    r.cpuMs = ch.cpuMs;
    return r;
}

// Runs to its end; the outcome is its exit and the last line it wrote to
// `shown` (standard output or standard error; the other goes nowhere).
Result RunToEnd(const std::vector<std::string>& args, const fs::path& disc, bool stderrShown, int limitS = 30) {
    Result r;
    const auto t0 = Clock::now();
    const fs::path shown = disc / "shown.txt";
    // Only the chosen stream is kept, and the other goes to /dev/null. The child is polled every 2
    // ms until it ends or the limit passes.
    Child ch(args, disc, Environment(disc), stderrShown ? "/dev/null" : shown, stderrShown ? shown : "/dev/null");
    while (!ch.Poll() && MsSince(t0) < limitS * 1000.0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    r.ms = MsSince(t0);
    if (!ch.exited) {
        ch.Kill();
        r.peakKb = ch.maxRssKb;
        r.cpuMs = ch.cpuMs;
        r.outcome = "still running after " + std::to_string(limitS) + " s (killed)";
        // -1 makes the table show "-" for a run that timed out.
        r.ms = -1;
        return r;
    }
    r.peakKb = ch.maxRssKb;
    r.cpuMs = ch.cpuMs;
    r.outcome = ExitText(ch);
    std::ifstream in(shown);
    std::string last;
    // Keeps the last non-empty line. Anything longer than 90 characters is cut to 87 plus "...",
    // which is 90 in all.
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) last = line;
    if (last.size() > 90) last = last.substr(0, 87) + "...";
    if (!last.empty()) r.outcome += ": " + last;
    return r;
}

const char* RunName(Run r) {
    switch (r) {
    case Run::Launcher: return "RVTLauncher";
    case Run::LauncherInfo: return "RVTLauncher, movie info";
    case Run::LauncherPlay: return "RVTLauncher, Play";
    case Run::Descriptor: return "rvt-descriptor";
    case Run::EditorOpen: return "IniCreator Open";
    case Run::EditorSave: return "IniCreator Save As";
    case Run::DiscImage: return "rvt-disc build --iso";
    }
    return "";
}

// A row; given a baseline, also its time and peak memory as ratios to the baseline's.
void PrintRow(const std::string& name, const std::string& program, const Result& r, const Result* base = nullptr) {
    // The time ratio needs both times measured and a positive baseline time; for example, 300 ms
    // against 120 ms prints 2.50. Peak memory is shown in MiB, so 51200 KiB prints 50.
    char ms[32], timeRatio[32] = "-", peakRatio[32] = "-";
    std::snprintf(ms, sizeof ms, r.ms < 0 ? "-" : "%.0f", r.ms);
    if (base && r.ms >= 0 && base->ms > 0) std::snprintf(timeRatio, sizeof timeRatio, "%.2f", r.ms / base->ms);
    if (base && base->peakKb > 0)
        std::snprintf(peakRatio, sizeof peakRatio, "%.2f", double(r.peakKb) / double(base->peakKb));
    std::printf("| %s | %s | %s | %s | %.0f | %.0f | %s | %s |\n", name.c_str(), program.c_str(), ms, timeRatio,
                r.cpuMs, r.peakKb / 1024.0, peakRatio, r.outcome.c_str());
    std::fflush(stdout);
}

// rvt-disc's image of the case's source folder; the image is removed after.
Result RunDiscImage(const std::string& rvtDisc, const std::string& runtime, const fs::path& disc) {
    // Standard error is kept and the limit is 900 s. The image is written inside the case folder
    // and removed once timed.
    Result r = RunToEnd(
        {rvtDisc, "build", "--runtime", runtime, (disc / "source").string(), "--iso", (disc / "disc.iso").string()},
        disc, true, 900);
    fs::remove(disc / "disc.iso");
    return r;
}

// The baseline of the images: xorriso alone on the same folder.
Result RunXorrisoAlone(const fs::path& disc) {
    // /usr/bin/env finds xorriso on PATH, because Child runs args[0] without a search. The same
    // source folder is mapped to the image root and written to the same file path rvt-disc uses.
    Result r = RunToEnd({"/usr/bin/env", "xorriso", "-no_rc", "-report_about", "SORRY", "-outdev",
                         "stdio:" + (disc / "disc.iso").string(), "-joliet", "on", "-rockridge", "on", "-map",
                         (disc / "source").string(), "/", "-commit"},
                        disc, true, 900);
    fs::remove(disc / "disc.iso");
    return r;
}

// The plain disc each program's cases are measured against: the sixteen
// lines with a short title, a short description and a video file the
// desktop's default application is asked to open.
void MakePlainDisc(const fs::path& disc) {
    // Four bytes are enough here. Opening the video reaches the recorder as the default
    // application.
    Write(disc / "movie.avi", "RIFF");
    Write(disc / "about.txt", Crlf({"A keeper, a lamp and a long night.", "The boat comes at dawn."}));
    Write(disc / "rvt.ini", Descriptor({{2, "movie.avi"}, {16, "about.txt"}}));
}

}  // namespace

int main(int argc, char** argv) {
    // Home, XDG, runtime and temporary folders, and the work folders, go
    // into the build tree, never into the user's home, /tmp or the current
    // folder.
    rvt::bench::IsolateEnvironment();
    fs::path work = RVT_BENCH_WORK_DIR;
    std::string only, otherDisc;
    // Options are read in pairs. A final flag without a value is ignored, and an unknown flag also
    // skips the word after it.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--work") == 0) work = argv[i + 1];
        if (std::strcmp(argv[i], "--only") == 0) only = argv[i + 1];
        // Made absolute because children run inside case folders.
        if (std::strcmp(argv[i], "--other-rvt-disc") == 0) otherDisc = fs::absolute(argv[i + 1]).string();
    }
    g_work = fs::absolute(work);
    fs::create_directories(g_work);
    // The programs under test are found next to this executable through /proc/self/exe.
    const std::string bin = fs::canonical("/proc/self/exe").parent_path().string();
    const std::string launcher = bin + "/RVTLauncher", tool = bin + "/rvt-descriptor", editor = bin + "/hostile_editor";
    const std::string rvtDisc = bin + "/rvt-disc";
    const std::string runtime = (fs::path(bin) / "../lib/rvt/disc-runtime").lexically_normal().string();

    // The codec is present, so no question comes first; a recorder is the
    // desktop's default application for everything the cases open.
    Write(g_work / "wine/drive_c/windows/system/Kelpac32.dll", "");
    // The recorder appends each argument it receives, one per line, to the file named by
    // RVT_BENCH_OPENED.
    Write(g_work / "recorder.sh", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$RVT_BENCH_OPENED\"\n");
    fs::permissions(g_work / "recorder.sh", fs::perms::owner_all);
    // Each type maps to the recorder in mimeapps.list. A video, script, executable, text or binary
    // file handed to the default application therefore only leaves a trace.
    const char* types[] = {
        "video/x-msvideo", "application/x-shellscript", "application/x-executable", "application/x-sharedlib",
        "text/plain",      "application/octet-stream"};
    std::string mime = "[Default Applications]\n", list;
    for (const char* t : types) {
        mime += std::string(t) + "=rvt-bench-recorder.desktop\n";
        list += std::string(t) + ";";
    }
    Write(g_work / "xdg/config/mimeapps.list", mime);
    // %f passes the opened file's path to the recorder.
    Write(g_work / "xdg/data/applications/rvt-bench-recorder.desktop",
          "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + (g_work / "recorder.sh").string() +
              " %f\nMimeType=" + list + "\nNoDisplay=true\n");

    rvt::test::PrivateX x;
    // An empty display means no private X display is available, and Failure() gives the text
    // printed.
    if (x.Display().empty()) {
        std::fprintf(stderr, "%s\n", x.Failure().c_str());
        return 1;
    }
    g_display = x.Display();
    // Set before QGuiApplication is built, so Qt connects to the private display.
    qputenv("DISPLAY", g_display.c_str());
    qputenv("QT_QPA_PLATFORM", "xcb");
    int rc = 0;
    {
        // The application and window list live only in this block. g_windows is cleared before
        // they are destroyed.
        QGuiApplication app(argc, argv);
        rvt::platform::X11DesktopWindows windows;
        g_windows = &windows;
        std::printf("Time: until the window is painted or the box is up (for the movie information, from the\n"
                    "click); CPU: the program's user and system time until it was ended. The ratios divide a\n"
                    "case's time and peak memory by its baseline's (the row above it that names a baseline).\n\n");
        std::printf("| Case | Program | Time (ms) | Time / baseline | CPU (ms) | Peak RSS (MB) | Peak / baseline | "
                    "Outcome |\n|---|---|---|---|---|---|---|---|\n");
        // DiscImage does nothing here; the loop below handles it on its own.
        const auto runCase = [&](Run run, const fs::path& disc) {
            Result r;
            switch (run) {
            case Run::Launcher:
            case Run::LauncherInfo:
            case Run::LauncherPlay: r = RunLauncher(run, disc, launcher); break;
            case Run::Descriptor: r = RunToEnd({tool, "show", "rvt.ini"}, disc, true); break;
            case Run::EditorOpen:
            case Run::EditorSave:
                r = RunToEnd({editor, run == Run::EditorOpen ? "open" : "save", (disc / "rvt.ini").string()}, disc,
                             false);
                // Only the dangling-link case creates real, so only its row gets the link report.
                if (fs::exists(disc / "real"))
                    r.outcome += std::string("; link kept: ") + (fs::is_symlink(disc / "rvt.ini") ? "yes" : "NO") +
                                 ", written through: " + (fs::exists(disc / "real/made.ini") ? "yes" : "no");
                break;
            case Run::DiscImage: break;
            }
            return r;
        };
        std::map<Run, Result> baselines;
        int n = 0;
        // n counts skipped cases too, so a case keeps its folder number under --only.
        for (const Case& c : Cases()) {
            ++n;
            if (!only.empty() && c.name.find(only) == std::string::npos) continue;
            const fs::path disc = g_work / "cases" / std::to_string(n);
            // Emptied first so leftovers from an earlier run cannot change the result.
            fs::remove_all(disc);
            fs::create_directories(disc);
            c.make(disc);
            if (c.run == Run::DiscImage) {
                // One untimed run of each, then each timed.
                RunXorrisoAlone(disc);
                RunDiscImage(rvtDisc, runtime, disc);
                if (!otherDisc.empty()) RunDiscImage(otherDisc, runtime, disc);
                const Result base = RunXorrisoAlone(disc);
                PrintRow(c.name, "baseline: xorriso alone", base);
                Result r = RunDiscImage(rvtDisc, runtime, disc);
                if (!otherDisc.empty()) {
                    const Result other = RunDiscImage(otherDisc, runtime, disc);
                    PrintRow(c.name, std::string(RunName(c.run)) + " (" + otherDisc + ")", other, &base);
                    // The comparison is added only when all three of the other build's figures are
                    // positive, so no ratio divides by zero. For example, 900 ms against 1200 ms
                    // prints 0.750.
                    if (other.ms > 0 && other.cpuMs > 0 && other.peakKb > 0) {
                        char ratio[128];
                        std::snprintf(ratio, sizeof ratio, "; time %.3f, CPU %.3f, peak memory %.3f of the other's",
                                      r.ms / other.ms, r.cpuMs / other.cpuMs, double(r.peakKb) / double(other.peakKb));
                        r.outcome += ratio;
                    }
                }
                PrintRow(c.name, RunName(c.run), r, &base);
                // Removing the case drops only the hard link; the cached descriptor stays.
                fs::remove_all(disc);
                continue;
            }
            // The program's baseline: a plain disc, after one untimed run.
            if (!baselines.count(c.run)) {
                const fs::path plain = g_work / "cases" / ("plain-" + std::to_string(int(c.run)));
                for (int round = 0; round < 2; ++round) {
                    fs::remove_all(plain);
                    fs::create_directories(plain);
                    MakePlainDisc(plain);
                    baselines[c.run] = runCase(c.run, plain);
                }
                fs::remove_all(plain);
                PrintRow("baseline: plain disc", RunName(c.run), baselines[c.run]);
            }
            const Result r = runCase(c.run, disc);
            // The baseline for c.run always exists here, set either earlier or just above.
            PrintRow(c.name, RunName(c.run), r, &baselines[c.run]);
            fs::remove_all(disc);
        }
        g_windows = nullptr;
    }
    // rc is never changed, so a completed run returns 0.
    return rc;
}
