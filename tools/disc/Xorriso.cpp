/*
 * Starts xorriso as a child process, hands it its commands through an in-memory file, and reads
 * its messages (and, optionally, its standard output as data) until the pipes close. The handler
 * that StopSignals installs records SIGINT, SIGTERM or SIGHUP and sends SIGTERM to the child named
 * in g_child, which RunXorriso sets while a child runs. ThrowIfStopped then turns the recorded
 * signal into an exception between steps. Lines splits messages for a per-line callback and keeps
 * a bounded log, from which WithoutProgress later strips the progress reports.
 */
#include "Xorriso.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iterator>

#include "disc/DiscBuild.h"

namespace rvt::disc {

namespace {

volatile std::sig_atomic_t g_signal = 0;
// Set only while RunXorriso has a live child, and back to -1 once it is reaped, so a late signal
// never goes to a reused process id.
volatile pid_t g_child = -1;

extern "C" void OnStopSignal(int sig) {
    g_signal = sig;
    // Only storing the signal and calling kill happen here, both usable inside a signal handler.
    if (g_child > 0) ::kill(g_child, SIGTERM);
}

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

[[noreturn]] void Fail(const std::string& message) { throw EBuildFailed(message); }

// Moves `from` to descriptor `to` in a child about to exec.
void MoveFd(int from, int to) {
    // dup2 onto the same number changes nothing, so the close-on-exec flag set by pipe2 and
    // memfd_create must be cleared by hand; a dup2 to another number makes a copy without that
    // flag.
    if (from == to)
        ::fcntl(to, F_SETFD, 0);
    else
        ::dup2(from, to);
}

// Splits what xorriso writes into lines for `onLine`, and keeps enough of
// it to say what went wrong.
class Lines {
public:
    Lines(const std::function<void(std::string_view)>& onLine, std::string& log) : onLine_(onLine), log_(log) {}
    void Add(const char* data, std::size_t size) {
        log_.append(data, size);
        // Past 1 MiB the log is cut to its last 512 KiB, so it stays between those sizes as output
        // goes on.
        if (log_.size() > (1 << 20)) log_.erase(0, log_.size() - (1 << 19));
        if (!onLine_) return;
        pending_.append(data, size);
        std::size_t start = 0;
        // Both "\r" and "\n" end a line, so progress rewritten in place with "\r" arrives line by
        // line; the empty line between "\r" and "\n" is skipped.
        for (std::size_t end; (end = pending_.find_first_of("\r\n", start)) != std::string::npos; start = end + 1)
            if (end > start) onLine_(std::string_view(pending_).substr(start, end - start));
        pending_.erase(0, start);
        if (pending_.size() > (1 << 16)) pending_.clear();  // no line is that long
    }
    void Finish() {
        if (onLine_ && !pending_.empty()) onLine_(pending_);
        pending_.clear();
    }

private:
    // A reference: the function must outlive this object, as run.onLine does within RunXorriso.
    const std::function<void(std::string_view)>& onLine_;
    std::string& log_;
    std::string pending_;
};

}  // namespace

StopSignals::StopSignals() {
    g_signal = 0;
    struct sigaction sa {};
    sa.sa_handler = OnStopSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no SA_RESTART: a waiting read or wait returns at once
    // old_ has one slot per entry of kStopSignals, in the same order, so the destructor puts back
    // exactly what was there.
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i) ::sigaction(kStopSignals[i], &sa, &old_[i]);
}

StopSignals::~StopSignals() {
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i) ::sigaction(kStopSignals[i], &old_[i], nullptr);
}

void StopSignals::ThrowIfStopped() {
    if (g_signal != 0) throw EBuildInterrupted(g_signal);
}

int RunXorriso(const XorrisoRun& run, std::string& log) {
    int input = -1;
    if (!run.commands.empty()) {
        // Filled completely before the fork; the child receives it as descriptor 3.
        input = ::memfd_create("rvt-disc-commands", MFD_CLOEXEC);
        if (input < 0) Fail(std::string("cannot prepare xorriso's input: ") + std::strerror(errno));
        for (std::size_t done = 0; done < run.commands.size();) {
            const ssize_t n = ::write(input, run.commands.data() + done, run.commands.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                ::close(input);
                Fail(std::string("cannot prepare xorriso's input: ") + std::strerror(errno));
            }
            done += std::size_t(n);
        }
    }
    // Messages; data apart when it is wanted.
    int messages[2], data[2] = {-1, -1}, execError[2];
    // All ends are close-on-exec, so the execError write end closes when exec succeeds and the
    // parent's read of it returns end of file with err still 0.
    if (::pipe2(messages, O_CLOEXEC) != 0 || (run.onData && ::pipe2(data, O_CLOEXEC) != 0) ||
        ::pipe2(execError, O_CLOEXEC) != 0) {
        if (input >= 0) ::close(input);
        Fail(std::string("cannot run xorriso: ") + std::strerror(errno));
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(run.program.c_str()));
    for (const std::string& a : run.args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // xorriso ends with rvt-disc, even when rvt-disc is killed.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl took effect, the child has a new parent and would never
        // get the death signal, so it ends at once.
        if (::getppid() != parent) ::_exit(127);
        // Between fork and exec, the inherited handler would only see this process's copy of
        // g_child, -1, and the signal would be lost; the default action ends the child instead.
        for (const int sig : kStopSignals) ::signal(sig, SIG_DFL);
        const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (input >= 0) MoveFd(input, 3);
        MoveFd(run.onData ? data[1] : messages[1], 1);
        MoveFd(messages[1], 2);
        if (null >= 0) MoveFd(null, 0);
        ::execvp(argv[0], argv.data());
        const int err = errno;
        (void)!::write(execError[1], &err, sizeof err);
        ::_exit(127);
    }
    // Saved at once, since the close calls below may change errno.
    const int forkError = errno;
    if (input >= 0) ::close(input);
    ::close(messages[1]);
    if (data[1] >= 0) ::close(data[1]);
    ::close(execError[1]);
    if (pid < 0) {
        ::close(messages[0]);
        if (data[0] >= 0) ::close(data[0]);
        ::close(execError[0]);
        Fail(std::string("cannot run xorriso: ") + std::strerror(forkError));
    }
    g_child = pid;
    // A signal that came before g_child was set found no child to stop, so it is forwarded here.
    if (g_signal != 0) ::kill(pid, SIGTERM);
    int err = 0;
    // Blocks until exec succeeds (end of file) or the child reports exec's errno.
    while (::read(execError[0], &err, sizeof err) < 0 && errno == EINTR) {
    }
    ::close(execError[0]);

    Lines lines(run.onLine, log);
    // With no data pipe data[0] is -1, which poll ignores; open counts the pipes still open.
    pollfd fds[2] = {{messages[0], POLLIN, 0}, {data[0], POLLIN, 0}};
    std::vector<char> buf(1 << 16);
    for (int open = data[0] >= 0 ? 2 : 1; open > 0;) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (pollfd& p : fds) {
            if (p.fd < 0 || !(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t n = ::read(p.fd, buf.data(), buf.size());
            if (n < 0 && errno == EINTR) continue;
            // A read of 0, or an error after POLLHUP or POLLERR, closes that pipe; the loop ends
            // once all pipes are closed.
            if (n <= 0) {
                ::close(p.fd);
                p.fd = -1;
                --open;
            } else if (p.fd == messages[0]) {
                lines.Add(buf.data(), std::size_t(n));
            } else {
                run.onData(buf.data(), std::size_t(n));
            }
        }
    }
    for (pollfd& p : fds)
        if (p.fd >= 0) ::close(p.fd);
    lines.Finish();
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    g_child = -1;
    // Reported only after waitpid, so a child whose exec failed is still reaped.
    if (err != 0) Fail(std::string("cannot run xorriso (Debian package xorriso): ") + std::strerror(err));
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string WithoutProgress(const std::string& log) {
    std::string kept;
    for (std::size_t start = 0; start < log.size();) {
        std::size_t end = log.find('\n', start);
        end = end == std::string::npos ? log.size() : end + 1;
        const std::string_view line = std::string_view(log).substr(start, end - start);
        // Kept lines keep their newline; a last line without one is kept as well.
        if (line.find(" : UPDATE : ") == std::string_view::npos) kept += line;
        start = end;
    }
    return kept;
}

}  // namespace rvt::disc
