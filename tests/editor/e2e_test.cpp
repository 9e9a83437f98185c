// End to end under a private Xvfb, with the real dialogs: start the built
// editor in an empty folder, click Save, name the file in Qt's save dialog,
// and compare the bytes written.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "TestFiles.h"

namespace rvt::editor::test {
namespace {

using namespace std::chrono_literals;

// Starts `argv` in `cwd` with extra environment entries ("NAME" alone
// removes NAME); `keepFd` stays open in the child. Returns the child's pid.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& cwd, const std::vector<std::string>& env,
            int keepFd = -1) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    if (keepFd >= 0) ::fcntl(keepFd, F_SETFD, 0);
    const int devnull = ::open("/dev/null", O_RDWR);
    ::dup2(devnull, STDIN_FILENO);
    ::dup2(devnull, STDOUT_FILENO);
    ::dup2(devnull, STDERR_FILENO);
    if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(126);
    for (const auto& e : env) {
        if (e.find('=') == std::string::npos)
            ::unsetenv(e.c_str());
        else
            ::putenv(const_cast<char*>(e.c_str()));
    }
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
}

// Runs a short command and returns its standard output.
std::string Capture(const std::vector<std::string>& argv, const std::string& display) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        const int devnull = ::open("/dev/null", O_WRONLY);
        ::dup2(devnull, STDERR_FILENO);
        ::setenv("DISPLAY", display.c_str(), 1);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    ::close(out[1]);
    std::string text;
    char buf[256];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) text.append(buf, n);
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return text;
}

void Stop(pid_t& pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid = -1;
}

// Polls `done` every 50 ms for up to `limit`.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while ((i = text.find_first_not_of(" \n", i)) != std::string::npos) {
        const std::size_t j = text.find_first_of(" \n", i);
        out.push_back(text.substr(i, j - i));
        i = j;
    }
    return out;
}

class EditorOnX11 : public ::testing::Test {
protected:
    void SetUp() override {
        int fds[2];
        ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        xvfb_ = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-noreset", "-nolisten", "tcp", "-screen", "0",
                       "1024x768x24"},
                      "", {}, fds[1]);
        ::close(fds[1]);
        std::string number;
        char c;
        while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        ASSERT_FALSE(number.empty()) << "Xvfb did not start";
        display_ = ":" + number;
    }
    void TearDown() override {
        Stop(editor_);
        Stop(xvfb_);
    }
    std::string X(std::vector<std::string> argv) { return Capture(argv, display_); }

    std::string display_;
    pid_t xvfb_ = -1;
    pid_t editor_ = -1;
    TempDir dir;
};

TEST_F(EditorOnX11, SaveFromAFreshEditorWritesTheSixteenLines) {
    editor_ = Spawn({RVT_INICREATOR_PATH}, dir.path.string(),
                    {"DISPLAY=" + display_, "QT_QPA_PLATFORM=xcb"});

    std::string main;
    ASSERT_TRUE(WaitFor([&] {
        const auto ids = Words(X({"xdotool", "search", "--onlyvisible", "--name", "^ZIV Idivove for 'Kelpa"}));
        if (!ids.empty()) main = ids.front();
        return !main.empty();
    })) << "the main window did not appear";

    // "&Save" stands at 8, 360 and is 441 x 25.
    X({"xdotool", "mousemove", "--window", main, "228", "372", "click", "1"});
    std::string dialog;
    ASSERT_TRUE(WaitFor([&] {
        for (const auto& id : Words(X({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(editor_), ""}))) {
            if (id != main) dialog = id;
        }
        return !dialog.empty();
    })) << "no save dialog";

    // The name field has the focus with "rvt" proposed; a name without an
    // extension gets ".ini".
    X({"xdotool", "windowfocus", "--sync", dialog});
    X({"xdotool", "key", "--window", dialog, "ctrl+a"});
    X({"xdotool", "type", "--window", dialog, "mydisc"});
    X({"xdotool", "key", "--window", dialog, "Return"});

    const std::string file = dir / "mydisc.ini";
    ASSERT_TRUE(WaitFor([&] { return ReadBytes(file).size() == kFreshFile.size(); })) << ReadBytes(file);
    EXPECT_EQ(ReadBytes(file), kFreshFile);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1);
}

TEST_F(EditorOnX11, StartedWithAFileTheEditorSavesBackIntoIt) {
    const std::string file = dir / "my disc/rvt.ini";
    const std::string opened = Descriptor("1", "0");
    WriteBytes(file, opened);
    const std::string elsewhere = dir / "elsewhere";
    std::filesystem::create_directories(elsewhere);
    std::filesystem::create_directories(dir / "runtime");
    std::filesystem::permissions(dir / "runtime", std::filesystem::perms::owner_all);
    // A home of its own and no session bus, on purpose.
    editor_ = Spawn({RVT_INICREATOR_PATH, file}, elsewhere,
                    {"DISPLAY=" + display_, "QT_QPA_PLATFORM=xcb", "HOME=" + (dir / "home"),
                     "XDG_CONFIG_HOME=" + (dir / "home/config"), "XDG_DATA_HOME=" + (dir / "home/data"),
                     "XDG_CACHE_HOME=" + (dir / "home/cache"), "XDG_RUNTIME_DIR=" + (dir / "runtime"),
                     "DBUS_SESSION_BUS_ADDRESS"});

    std::string main;
    ASSERT_TRUE(WaitFor([&] {
        const auto ids = Words(X({"xdotool", "search", "--onlyvisible", "--name", "^ZIV Idivove for 'Kelpa"}));
        if (!ids.empty()) main = ids.front();
        return !main.empty();
    })) << "the main window did not appear";

    // The title field (Edit1, at 80, 64 and 137 x 24): type over it, then Save.
    X({"xdotool", "windowfocus", "--sync", main});
    X({"xdotool", "mousemove", "--window", main, "148", "76", "click", "1"});
    X({"xdotool", "key", "ctrl+a"});
    X({"xdotool", "type", "Saved back"});
    X({"xdotool", "mousemove", "--window", main, "228", "372", "click", "1"});

    const std::string expected = "Saved back" + opened.substr(opened.find("\r\n"));
    EXPECT_TRUE(WaitFor([&] { return ReadBytes(file) == expected; })) << ReadBytes(file);
    // No dialog asked for a name, and nothing was written where it started.
    EXPECT_EQ(Words(X({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(editor_)})),
              std::vector<std::string>{main});
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
    X({"import", "-window", main, dir / "editor.png"});
    std::filesystem::create_directories(RVT_E2E_SHOTS);
    std::filesystem::copy_file(dir / "editor.png", RVT_E2E_SHOTS "/file-argument.png",
                               std::filesystem::copy_options::overwrite_existing);
}

}  // namespace
}  // namespace rvt::editor::test
