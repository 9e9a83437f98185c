#include "platform/Shell.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <QTimer>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <ctime>
#include <algorithm>
#include <memory>
#include <vector>

#include "platform/Files.h"

extern char** environ;

namespace rvt::platform {

namespace fs = std::filesystem;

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

namespace {

// GIO is loaded on the first open rather than linked: its libraries cost
// every start of the program about 3 ms, and most starts never open a file.
struct GioCalls {
    GQuark (*ioErrorQuark)() = nullptr;
    GFile* (*fileNewForUri)(const char*) = nullptr;
    GAppInfo* (*queryDefaultHandler)(GFile*, GCancellable*, GError**) = nullptr;
    void (*launchUrisAsync)(GAppInfo*, GList*, GAppLaunchContext*, GCancellable*, GAsyncReadyCallback,
                            gpointer) = nullptr;
    gboolean (*launchUrisFinish)(GAppInfo*, GAsyncResult*, GError**) = nullptr;
    gboolean (*launchUris)(GAppInfo*, GList*, GAppLaunchContext*, GError**) = nullptr;
    const char* (*appInfoId)(GAppInfo*) = nullptr;
    GAppInfo* (*createFromCommandLine)(const char*, const char*, GAppInfoCreateFlags, GError**) = nullptr;
    GType (*desktopAppInfoType)() = nullptr;
    gboolean (*desktopBoolean)(GDesktopAppInfo*, const char*) = nullptr;
    char* (*desktopString)(GDesktopAppInfo*, const char*) = nullptr;
    GAppLaunchContext* (*launchContextNew)() = nullptr;
    void (*launchContextSetenv)(GAppLaunchContext*, const char*, const char*) = nullptr;
    gulong (*signalConnectData)(gpointer, const gchar*, GCallback, gpointer, GClosureNotify, GConnectFlags) = nullptr;
    gboolean (*typeCheckInstanceIsA)(GTypeInstance*, GType) = nullptr;
    void (*objectUnref)(gpointer) = nullptr;

    bool IsDesktopAppInfo(GAppInfo* app) const {
        return app && typeCheckInstanceIsA(reinterpret_cast<GTypeInstance*>(app), desktopAppInfoType());
    }
};

template <typename F>
bool Load(void* lib, F& f, const char* name) {
    f = reinterpret_cast<F>(::dlsym(lib, name));
    return f != nullptr;
}

const GioCalls* Gio() {
    static const GioCalls calls = [] {
        GioCalls c;
        // Kept loaded for the life of the program. GObject comes with it.
        void* lib = ::dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!lib) return c;
        const bool all = Load(lib, c.ioErrorQuark, "g_io_error_quark") &&
                         Load(lib, c.fileNewForUri, "g_file_new_for_uri") &&
                         Load(lib, c.queryDefaultHandler, "g_file_query_default_handler") &&
                         Load(lib, c.launchUrisAsync, "g_app_info_launch_uris_async") &&
                         Load(lib, c.launchUrisFinish, "g_app_info_launch_uris_finish") &&
                         Load(lib, c.launchUris, "g_app_info_launch_uris") &&
                         Load(lib, c.appInfoId, "g_app_info_get_id") &&
                         Load(lib, c.createFromCommandLine, "g_app_info_create_from_commandline") &&
                         Load(lib, c.desktopAppInfoType, "g_desktop_app_info_get_type") &&
                         Load(lib, c.desktopBoolean, "g_desktop_app_info_get_boolean") &&
                         Load(lib, c.desktopString, "g_desktop_app_info_get_string") &&
                         Load(lib, c.launchContextNew, "g_app_launch_context_new") &&
                         Load(lib, c.launchContextSetenv, "g_app_launch_context_setenv") &&
                         Load(lib, c.signalConnectData, "g_signal_connect_data") &&
                         Load(lib, c.typeCheckInstanceIsA, "g_type_check_instance_is_a") &&
                         Load(lib, c.objectUnref, "g_object_unref");
        if (!all) c = {};
        return c;
    }();
    return calls.fileNewForUri ? &calls : nullptr;
}

// GIO tells the process it spawned for a desktop entry in "launched".
void OnLaunched(GAppLaunchContext*, GAppInfo*, GVariant* platformData, gpointer started) {
    gint32 pid = 0;
    if (platformData && g_variant_lookup(platformData, "pid", "i", &pid))
        *static_cast<ProcessId*>(started) = ProcessId(pid);
}

int CodeFromGError(const GioCalls& gio, const GError* err) {
    if (err && err->domain == gio.ioErrorQuark()) {
        switch (err->code) {
        case G_IO_ERROR_NOT_FOUND: return kShellFileNotFound;
        case G_IO_ERROR_PERMISSION_DENIED: return kShellAccessDenied;
        case G_IO_ERROR_NO_SPACE:
        case G_IO_ERROR_TOO_MANY_OPEN_FILES: return kShellOutOfResources;
        default: return kShellNoAssociation;
        }
    }
    if (err && err->domain == G_SPAWN_ERROR)
        return err->code == G_SPAWN_ERROR_NOMEM ? kShellOutOfResources : kShellNoAssociation;
    // An application that D-Bus could not start, or that never answered.
    return kShellNoAssociation;
}

// One launch through GIO. Its answer comes on a main context of our own, so
// that waiting for it never runs anything of the program's event loop; an
// answer that is still to come (D-Bus activation) is looked for from the
// event loop, and a late failure is handed to the open's caller there.
struct Launch {
    GAppInfo* app = nullptr;
    GMainContext* context = nullptr;
    bool done = false;
    int result = kShellStarted;
    ProcessId pid = 0;  // from GIO's "launched"
    std::function<void(int)> onLateFailure;

    ~Launch() {
        if (app) Gio()->objectUnref(app);
        if (context) g_main_context_unref(context);
    }

    static void Finished(GObject*, GAsyncResult* res, gpointer self) {
        auto* launch = static_cast<Launch*>(self);
        GError* err = nullptr;
        if (!Gio()->launchUrisFinish(launch->app, res, &err)) launch->result = CodeFromGError(*Gio(), err);
        g_clear_error(&err);
        launch->done = true;
    }

    void Drain() {
        while (!done && g_main_context_iteration(context, FALSE)) {
        }
    }
};

// Launches still waiting for their answer; looked at from the event loop.
std::vector<std::unique_ptr<Launch>>& Pending() {
    static std::vector<std::unique_ptr<Launch>> pending;
    return pending;
}

constexpr int kPendingLookMs = 50;

void LookAtPending() {
    auto& pending = Pending();
    std::vector<std::function<void()>> failures;
    for (auto it = pending.begin(); it != pending.end();) {
        (*it)->Drain();
        if (!(*it)->done) {
            ++it;
            continue;
        }
        if ((*it)->result <= 32 && (*it)->onLateFailure)
            failures.push_back([f = (*it)->onLateFailure, r = (*it)->result] { f(r); });
        it = pending.erase(it);
    }
    if (!pending.empty()) QTimer::singleShot(kPendingLookMs, Qt::PreciseTimer, [] { LookAtPending(); });
    // After the bookkeeping: a handler may show a modal box.
    for (auto& f : failures) f();
}

// The program a desktop entry runs: its Exec line's first word.
std::string ProgramOf(const std::string& exec) {
    gint argc = 0;
    gchar** argv = nullptr;
    std::string program;
    if (g_shell_parse_argv(exec.c_str(), &argc, &argv, nullptr) && argc > 0) program = argv[0];
    g_strfreev(argv);
    return program;
}

}  // namespace

bool WaylandSessionWithX11() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return false;
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* type = std::getenv("XDG_SESSION_TYPE");
    return (wayland && *wayland) || (type && std::strcmp(type, "wayland") == 0);
}

std::optional<ReachableStart> ReachableStartFor(const std::string& program) {
    const std::string name = fs::path(program).filename().string();
    // Players whose window nothing reaches once it shows on a Wayland
    // session: no media player interface that sets full screen.
    if (name == "totem") return ReachableStart{"GDK_BACKEND", "x11", {}};
    if (name == "haruna") return ReachableStart{"QT_QPA_PLATFORM", "xcb", {}};
    // Without its media player script it answers nothing on the bus; which
    // scripts it loads is not ours to know, so it is asked at its start.
    if (name == "mpv") return ReachableStart{{}, {}, "--fs"};
    return std::nullopt;
}

std::optional<std::string> CommandLineWithOption(const std::string& exec, const std::string& option) {
    gint argc = 0;
    gchar** argv = nullptr;
    if (!g_shell_parse_argv(exec.c_str(), &argc, &argv, nullptr) || argc < 1) {
        g_strfreev(argv);
        return std::nullopt;
    }
    std::string line;
    for (gint i = 0; i < argc; ++i) {
        if (i == 1) {
            gchar* quoted = g_shell_quote(option.c_str());
            line += std::string(" ") + quoted;
            g_free(quoted);
        }
        // Field codes stay bare: GIO expands them after splitting the line.
        const std::string arg = argv[i];
        const bool fieldCode = arg.size() == 2 && arg[0] == '%';
        gchar* quoted = fieldCode ? g_strdup(arg.c_str()) : g_shell_quote(arg.c_str());
        if (i > 0) line += ' ';
        line += quoted;
        g_free(quoted);
    }
    if (argc == 1) {
        gchar* quoted = g_shell_quote(option.c_str());
        line += std::string(" ") + quoted;
        g_free(quoted);
    }
    g_strfreev(argv);
    return line;
}

int OpenWithDefaultApplication(const std::string& absolutePath, StartedApplication* started,
                               const OpenOptions& options) {
    const GioCalls* gio = Gio();
    if (!gio) return kShellNoAssociation;  // no desktop library to find the application with
    GError* err = nullptr;
    gchar* uri = g_filename_to_uri(absolutePath.c_str(), nullptr, &err);
    if (!uri) {
        g_clear_error(&err);
        return kShellFileNotFound;
    }
    GFile* file = gio->fileNewForUri(uri);
    GAppInfo* app = gio->queryDefaultHandler(file, nullptr, &err);
    gio->objectUnref(file);
    if (!app) {
        const int code = CodeFromGError(*gio, err);
        g_clear_error(&err);
        g_free(uri);
        return code;
    }

    auto launch = std::make_unique<Launch>();
    launch->app = app;
    launch->onLateFailure = options.onLateFailure;
    GAppLaunchContext* context = nullptr;
    std::string activated;
    if (gio->IsDesktopAppInfo(app)) {
        auto* desktop = reinterpret_cast<GDesktopAppInfo*>(app);
        gchar* exec = gio->desktopString(desktop, "Exec");
        const std::string execLine = exec ? exec : "";
        g_free(exec);
        const auto reachable = options.start == PlayerStart::Reachable && WaylandSessionWithX11()
                                   ? ReachableStartFor(ProgramOf(execLine))
                                   : std::nullopt;
        std::optional<std::string> line;
        if (reachable) line = reachable->option.empty() ? execLine : CommandLineWithOption(execLine, reachable->option);
        // The same entry as a plain process: never D-Bus activated, so the
        // variable reaches the player and the process is ours to follow.
        GAppInfo* plain = line ? gio->createFromCommandLine(line->c_str(), gio->appInfoId(app),
                                                            G_APP_INFO_CREATE_SUPPORTS_URIS, nullptr)
                               : nullptr;
        if (plain) {
            gio->objectUnref(app);
            launch->app = app = plain;
            context = gio->launchContextNew();
            if (context && !reachable->variable.empty())
                gio->launchContextSetenv(context, reachable->variable.c_str(), reachable->value.c_str());
        } else if (gio->desktopBoolean(desktop, "DBusActivatable")) {
            if (const char* id = gio->appInfoId(app)) {
                activated = id;
                if (activated.size() > 8 && activated.compare(activated.size() - 8, 8, ".desktop") == 0)
                    activated.resize(activated.size() - 8);
            }
        }
    }

    GList uris{uri, nullptr, nullptr};
    if (activated.empty()) {
        // A spawned process: GIO knows at once, and tells its id.
        if (!context) context = gio->launchContextNew();
        if (context)
            gio->signalConnectData(context, "launched", G_CALLBACK(&OnLaunched), &launch->pid, nullptr,
                                   GConnectFlags(0));
        const gboolean ok = gio->launchUris(app, &uris, context, &err);
        if (context) gio->objectUnref(context);
        g_free(uri);
        if (!ok) {
            const int code = CodeFromGError(*gio, err);
            g_clear_error(&err);
            return code;
        }
        if (started) started->pid = launch->pid;
        return kShellStarted;
    }
    // D-Bus activation: the application answers later, on a main context of
    // our own. No launch context: GLib would have no startup id to report a
    // failure with, and the failure comes to our callback anyway.
    launch->context = g_main_context_new();
    g_main_context_push_thread_default(launch->context);
    gio->launchUrisAsync(app, &uris, nullptr, nullptr, &Launch::Finished, launch.get());
    g_main_context_pop_thread_default(launch->context);
    launch->Drain();
    g_free(uri);
    if (launch->done && launch->result <= 32) return launch->result;
    if (started) {
        started->pid = launch->pid;
        started->activatedName = launch->pid ? std::string() : activated;
    }
    if (!launch->done) {
        Pending().push_back(std::move(launch));
        if (Pending().size() == 1) QTimer::singleShot(kPendingLookMs, Qt::PreciseTimer, [] { LookAtPending(); });
    }
    return kShellStarted;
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

std::optional<std::int64_t> RealShell::ProcessAgeMs(ProcessId pid) const {
    if (pid <= 0) return std::nullopt;
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return std::nullopt;
    const auto close = line.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    // Field 22, the start in clock ticks since boot; field 3 follows the ')'.
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    unsigned long long startTicks = 0;
    for (int i = 3; i <= 22 && fields >> field; ++i)
        if (i == 22) startTicks = std::stoull(field);
    if (startTicks == 0) return std::nullopt;
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    const long ticks = ::sysconf(_SC_CLK_TCK);
    const std::int64_t startMs = std::int64_t(startTicks) * 1000 / (ticks > 0 ? ticks : 100);
    const std::int64_t nowMs = std::int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    return std::max<std::int64_t>(0, nowMs - startMs);
}

int RealShell::ShellOpen(const std::string& storedPath, OpenAs as, const OpenOptions& options) {
    lastStarted_ = 0;
    if (storedPath.empty()) return kShellFileNotFound;
    const std::string resolved = ResolvePath(storedPath);
    struct stat st {};
    if (resolved.empty() || ::stat(resolved.c_str(), &st) != 0)
        return resolved.empty() ? kShellFileNotFound : CodeFromErrno(errno);
    const std::string absolute = Absolute(resolved);
    if (absolute.empty()) return kShellFileNotFound;
    lastActivated_.clear();
    if (as == OpenAs::Program && IsNativeExecutable(absolute)) return SpawnDetached(absolute, &lastStarted_);
    StartedApplication started;
    const int result = OpenWithDefaultApplication(absolute, &started, options);
    lastStarted_ = started.pid;
    lastActivated_ = started.activatedName;
    return result;
}

}  // namespace rvt::platform
