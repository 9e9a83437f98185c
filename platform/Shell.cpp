#include "platform/Shell.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gio/gio.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "platform/Files.h"

extern char** environ;

namespace rvt::platform {

namespace {

int CodeFromErrno(int err) {
    switch (err) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return kShellFileNotFound;
    case EACCES:
    case EPERM:
    case ETXTBSY: return kShellAccessDenied;
    case ENOMEM:
    case EAGAIN:
    case EMFILE:
    case ENFILE:
    case E2BIG: return kShellOutOfResources;
    case ENOEXEC: return kShellNoAssociation;
    default: return kShellAccessDenied;
    }
}

std::string Absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    std::string cwd = CurrentDirectory();
    if (cwd.empty()) return {};
    if (cwd.back() != '/') cwd += '/';
    return cwd + path;
}

bool WriteAll(int fd, const void* data, size_t n) {
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= size_t(w);
    }
    return true;
}

// Reads exactly `n` bytes; false at the end of the pipe before that.
bool ReadAll(int fd, void* data, size_t n) {
    char* p = static_cast<char*>(data);
    while (n > 0) {
        const ssize_t r = ::read(fd, p, n);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        p += r;
        n -= size_t(r);
    }
    return true;
}

}  // namespace

bool IsNativeExecutable(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(path.c_str(), X_OK) != 0) return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    unsigned char head[4] = {};
    ssize_t n;
    do {
        n = ::read(fd, head, sizeof head);
    } while (n < 0 && errno == EINTR);
    ::close(fd);
    if (n >= 4 && head[0] == 0x7F && head[1] == 'E' && head[2] == 'L' && head[3] == 'F') return true;
    return n >= 2 && head[0] == '#' && head[1] == '!';
}

int SpawnDetached(const std::string& path, ProcessId* started) {
    // Everything the children need is prepared before fork: after it only
    // async-signal-safe calls are allowed.
    char* const argv[] = {const_cast<char*>(path.c_str()), nullptr};
    char* const* envp = environ;
    int errPipe[2];
    if (::pipe2(errPipe, O_CLOEXEC) != 0) return CodeFromErrno(errno);

    // Double fork: the middle child exits at once and is reaped here, so the
    // program is adopted by init and never becomes our zombie. No SIGCHLD
    // handler is involved, which keeps QProcess and GLib undisturbed.
    const pid_t middle = ::fork();
    if (middle < 0) {
        const int err = errno;
        ::close(errPipe[0]);
        ::close(errPipe[1]);
        return CodeFromErrno(err);
    }
    if (middle == 0) {
        ::close(errPipe[0]);
        const pid_t child = ::fork();
        if (child < 0) {
            const int err = errno;
            const pid_t none = -1;
            WriteAll(errPipe[1], &none, sizeof none);
            WriteAll(errPipe[1], &err, sizeof err);
            ::_exit(1);
        }
        if (child == 0) {
            // Our id first; an exec failure's errno after it.
            const pid_t self = ::getpid();
            WriteAll(errPipe[1], &self, sizeof self);
            ::setsid();
            sigset_t none;
            ::sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            ::signal(SIGPIPE, SIG_DFL);
            ::signal(SIGCHLD, SIG_DFL);
#ifdef SYS_close_range
            // Our descriptors are not the program's business.
            ::syscall(SYS_close_range, 3U, ~0U, 4U /* CLOSE_RANGE_CLOEXEC */);
#endif
            ::execve(path.c_str(), argv, envp);
            const int err = errno;
            WriteAll(errPipe[1], &err, sizeof err);
            ::_exit(127);
        }
        ::_exit(0);
    }
    ::close(errPipe[1]);
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    // The pipe carries the program's id, then closes on a successful exec;
    // otherwise errno follows.
    pid_t child = 0;
    int childErr = 0;
    const bool gotChild = ReadAll(errPipe[0], &child, sizeof child);
    const bool failed = ReadAll(errPipe[0], &childErr, sizeof childErr);
    ::close(errPipe[0]);
    if (!gotChild) return kShellOutOfResources;
    if (failed) return CodeFromErrno(childErr);
    if (child <= 0) return kShellOutOfResources;
    if (started) *started = ProcessId(child);
    return kShellStarted;
}

// GIO is loaded on the first open rather than linked: its libraries cost
// every start of the program about 3 ms, and most starts never open a file.
struct GioCalls {
    gboolean (*launchDefaultForUri)(const char*, GAppLaunchContext*, GError**) = nullptr;
    GQuark (*ioErrorQuark)() = nullptr;
    GAppLaunchContext* (*launchContextNew)() = nullptr;
    gulong (*signalConnectData)(gpointer, const gchar*, GCallback, gpointer, GClosureNotify, GConnectFlags) = nullptr;
    void (*objectUnref)(gpointer) = nullptr;
};

const GioCalls* Gio() {
    static const GioCalls calls = [] {
        GioCalls c;
        // Kept loaded for the life of the program. GObject comes with it.
        void* lib = ::dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!lib) return c;
        c.launchDefaultForUri =
            reinterpret_cast<decltype(c.launchDefaultForUri)>(::dlsym(lib, "g_app_info_launch_default_for_uri"));
        c.ioErrorQuark = reinterpret_cast<decltype(c.ioErrorQuark)>(::dlsym(lib, "g_io_error_quark"));
        c.launchContextNew = reinterpret_cast<decltype(c.launchContextNew)>(::dlsym(lib, "g_app_launch_context_new"));
        c.signalConnectData = reinterpret_cast<decltype(c.signalConnectData)>(::dlsym(lib, "g_signal_connect_data"));
        c.objectUnref = reinterpret_cast<decltype(c.objectUnref)>(::dlsym(lib, "g_object_unref"));
        if (!c.launchDefaultForUri || !c.ioErrorQuark || !c.launchContextNew || !c.signalConnectData || !c.objectUnref)
            c = {};
        return c;
    }();
    return calls.launchDefaultForUri ? &calls : nullptr;
}

// GIO tells the process it spawned for a desktop entry in "launched".
void OnLaunched(GAppLaunchContext*, GAppInfo*, GVariant* platformData, gpointer started) {
    gint32 pid = 0;
    if (platformData && g_variant_lookup(platformData, "pid", "i", &pid))
        *static_cast<ProcessId*>(started) = ProcessId(pid);
}

int OpenWithDefaultApplication(const std::string& absolutePath, ProcessId* started) {
    const GioCalls* gio = Gio();
    if (!gio) return kShellNoAssociation;  // no desktop library to find the application with
    GError* err = nullptr;
    gchar* uri = g_filename_to_uri(absolutePath.c_str(), nullptr, &err);
    if (!uri) {
        g_clear_error(&err);
        return kShellFileNotFound;
    }
    ProcessId pid = 0;
    GAppLaunchContext* context = gio->launchContextNew();
    if (context) gio->signalConnectData(context, "launched", G_CALLBACK(&OnLaunched), &pid, nullptr, GConnectFlags(0));
    const gboolean ok = gio->launchDefaultForUri(uri, context, &err);
    if (context) gio->objectUnref(context);
    g_free(uri);
    if (ok) {
        if (started) *started = pid;
        return kShellStarted;
    }
    int code = kShellNoAssociation;
    if (err && err->domain == gio->ioErrorQuark()) {
        switch (err->code) {
        case G_IO_ERROR_NOT_FOUND: code = kShellFileNotFound; break;
        case G_IO_ERROR_PERMISSION_DENIED: code = kShellAccessDenied; break;
        case G_IO_ERROR_NO_SPACE:
        case G_IO_ERROR_TOO_MANY_OPEN_FILES: code = kShellOutOfResources; break;
        default: code = kShellNoAssociation; break;
        }
    } else if (err && err->domain == G_SPAWN_ERROR) {
        code = err->code == G_SPAWN_ERROR_NOMEM ? kShellOutOfResources : kShellNoAssociation;
    }
    g_clear_error(&err);
    return code;
}

bool RealShell::ProcessRunning(ProcessId pid) const {
    if (pid <= 0) return false;
    // /proc/<pid>/stat: "pid (comm) state ..."; comm may hold spaces and parentheses.
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return false;
    const auto close = line.rfind(')');
    if (close == std::string::npos || close + 2 >= line.size()) return false;
    const char state = line[close + 2];
    return state != 'Z' && state != 'X' && state != 'x';
}

int RealShell::ShellOpen(const std::string& storedPath, OpenAs as) {
    lastStarted_ = 0;
    if (storedPath.empty()) return kShellFileNotFound;
    const std::string resolved = ResolvePath(storedPath);
    struct stat st {};
    if (resolved.empty() || ::stat(resolved.c_str(), &st) != 0)
        return resolved.empty() ? kShellFileNotFound : CodeFromErrno(errno);
    const std::string absolute = Absolute(resolved);
    if (absolute.empty()) return kShellFileNotFound;
    if (as == OpenAs::Program && IsNativeExecutable(absolute)) return SpawnDetached(absolute, &lastStarted_);
    return OpenWithDefaultApplication(absolute, &lastStarted_);
}

}  // namespace rvt::platform
