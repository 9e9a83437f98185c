#pragma once
// An X server of the test's own: Xvfb on a display it picks itself, with
// -noreset (otherwise every connection after the last one closed stalls).
// Plain POSIX, so that tests with Qt and without share it. The server ends
// with the object, and with the test process should that die first.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace rvt::test {

class PrivateX {
public:
    // `xvfb`: a path, or a name looked up in PATH. `screen`: "WxHxD".
    explicit PrivateX(const std::string& xvfb = "Xvfb", const std::string& screen = "1024x768x24") {
        Start(xvfb, screen);
    }
    ~PrivateX() { Stop(); }
    PrivateX(const PrivateX&) = delete;
    PrivateX& operator=(const PrivateX&) = delete;

    // ":N", or empty when the server did not start.
    const std::string& Display() const { return display_; }
    // Why the server did not start.
    const std::string& Failure() const { return failure_; }

    // Ends the server: SIGTERM, so that it removes its lock file and socket,
    // then SIGKILL if it lingers.
    void Stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (::waitpid(pid_, &status, WNOHANG) != pid_) {
            if (std::chrono::steady_clock::now() > end) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        pid_ = -1;
        display_.clear();
    }

private:
    void Start(const std::string& xvfb, const std::string& screen) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            failure_ = "no pipe for Xvfb";
            return;
        }
        // Everything the child needs is made before the fork.
        std::vector<std::string> args = {
            xvfb, "-displayfd", std::to_string(fds[1]), "-noreset", "-nolisten", "tcp", "-screen", "0", screen};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // no stray server when the test dies
            const int devnull = ::open("/dev/null", O_RDWR);
            ::dup2(devnull, STDIN_FILENO);
            ::dup2(devnull, STDOUT_FILENO);
            ::dup2(devnull, STDERR_FILENO);
            ::fcntl(fds[1], F_SETFD, 0);  // the one descriptor it inherits
            for (int fd = 3; fd < 1024; ++fd)
                if (fd != fds[1]) ::close(fd);
            ::execvp(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        if (pid_ < 0) {
            ::close(fds[0]);
            failure_ = "cannot fork for Xvfb";
            return;
        }
        // It writes the display's number and a line feed once it takes connections.
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        while (::poll(&p, 1, 15000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        if (number.empty()) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                failure_ = "Xvfb ended without naming a display";
                if (WIFEXITED(status)) failure_ += " (exit status " + std::to_string(WEXITSTATUS(status)) + ")";
            } else {
                failure_ = "Xvfb named no display within 15 s";
                Stop();
            }
            return;
        }
        display_ = ":" + number;
    }

    pid_t pid_ = -1;
    std::string display_;
    std::string failure_;
};

}  // namespace rvt::test
