/*
 * Picks the toolkit's platform plugin before the application object exists. ProbeDisplays reads
 * QT_QPA_PLATFORM and the toolkit options, tries an X connection, and tries a Wayland socket only
 * when X fails. ChooseDisplay turns those facts into a platform name or a problem text.
 * PrepareDisplay prints the problem and returns exit code 1, or appends "-platform name" to the
 * arguments the toolkit will receive. A -platform option on the command line skips all probing.
 */
#include "platform/DisplayChoice.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QLibraryInfo>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <xcb/xcb.h>

namespace rvt::platform {

namespace {

// Empty parts are kept, including the last one: "a;;b" gives "a", "", "b", "a;" gives "a", "", and
// "" gives one empty string.
std::vector<std::string> Split(const std::string& s, char by) {
    std::vector<std::string> parts;
    std::size_t at = 0;
    while (at <= s.size()) {
        const std::size_t end = std::min(s.find(by, at), s.size());
        parts.push_back(s.substr(at, end - at));
        at = end + 1;
    }
    return parts;
}

std::string Trimmed(std::string s) {
    const auto first = s.find_first_not_of(" \t");
    const auto last = s.find_last_not_of(" \t");
    // A string that is all blanks becomes empty.
    return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
}

// "name:options" -> "name".
std::string NameOf(const std::string& entry) { return Trimmed(entry.substr(0, entry.find(':'))); }

// rfind from position 0 is a prefix test, so "wayland-egl" counts as a Wayland name.
bool IsWaylandName(const std::string& name) { return name.rfind("wayland", 0) == 0; }

std::string Getenv(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// Whether a Wayland compositor listens where a client would look for it.
bool WaylandReachable(std::string& problem) {
    if (!Getenv("WAYLAND_SOCKET").empty()) return true;  // a connection handed over by the parent
    std::string name = Getenv("WAYLAND_DISPLAY");
    // With no name set, the usual default socket name is assumed.
    if (name.empty()) name = "wayland-0";
    std::string path = name;
    // An absolute WAYLAND_DISPLAY is used as it is.
    if (name[0] != '/') {
        const std::string runtime = Getenv("XDG_RUNTIME_DIR");
        if (runtime.empty()) {
            problem = "XDG_RUNTIME_DIR is not set, so no Wayland display can be found";
            return false;
        }
        path = runtime + "/" + name;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path needs room for its terminating NUL, hence the >= test.
    if (path.size() >= sizeof address.sun_path) {
        problem = "the Wayland display's path " + path + " is too long";
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        problem = std::string("no socket for a Wayland display: ") + std::strerror(errno);
        return false;
    }
    // The connection only tests that something is listening and is closed at once.
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    // errno is saved before close can overwrite it.
    const int error = errno;
    ::close(fd);
    if (!connected) problem = "no Wayland display at " + path + " (" + std::strerror(error) + ")";
    return connected;
}

bool X11Reachable(const std::string& display, std::string& problem) {
    if (display.empty()) {
        problem = "DISPLAY is not set";
        return false;
    }
    // A connection object comes back even on failure, so it is disconnected whatever the error
    // check says.
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    const int error = xcb_connection_has_error(c);
    xcb_disconnect(c);
    if (error) problem = "cannot connect to the X display " + display;
    return error == 0;
}

}  // namespace

DisplayChoice ChooseDisplay(const DisplayFacts& facts) {
    // An empty choice, with no platform and no problem, leaves the decision to the toolkit.
    if (facts.commandLinePlatform) return {};
    const std::vector<std::string> entries = Split(facts.environmentPlatform, ';');
    // Returns the whole trimmed entry, options included, not only its name.
    auto entryNamed = [&](auto matches) -> std::optional<std::string> {
        for (const std::string& e : entries)
            if (matches(NameOf(e))) return Trimmed(e);
        return std::nullopt;
    };
    // Without a hasPlatform callback, no platform counts as installed.
    const auto has = [&](const std::string& name) { return facts.hasPlatform && facts.hasPlatform(name); };

    // X wins whenever it is reachable: with QT_QPA_PLATFORM "wayland;xcb" the choice is "xcb", and
    // an xcb entry carrying options is kept as written.
    if (facts.x11) return {entryNamed([](const std::string& n) { return n == "xcb"; }).value_or("xcb"), {}};
    if (facts.wayland) {
        // Takes the first listed Wayland entry that is installed, else plain "wayland" if
        // installed; otherwise it falls through to the other entries.
        if (auto e = entryNamed([&](const std::string& n) { return IsWaylandName(n) && has(n); })) return {*e, {}};
        if (has("wayland")) return {"wayland", {}};
    }
    // Asked for by name, and needs no display at all.
    if (auto e = entryNamed([&](const std::string& n) { return !n.empty() && n != "xcb" && !IsWaylandName(n) && has(n); }))
        return {*e, {}};

    DisplayChoice none;
    // The problem text joins the X failure with the Wayland one, or with a note that the Wayland
    // plugin is missing when the socket was reachable.
    none.problem = facts.x11Problem.empty() ? "no X display" : facts.x11Problem;
    if (facts.wayland)
        none.problem += ", and the Wayland display cannot be used without the toolkit's Wayland platform";
    else if (!facts.waylandProblem.empty())
        none.problem += ", and " + facts.waylandProblem;
    return none;
}

DisplayFacts ProbeDisplays(const std::vector<std::string>& args, std::function<bool(const std::string&)> hasPlatform) {
    DisplayFacts facts;
    facts.environmentPlatform = Getenv("QT_QPA_PLATFORM");
    facts.hasPlatform = std::move(hasPlatform);
    std::string display = Getenv("DISPLAY");
    for (std::size_t i = 0; i < args.size(); ++i) {
        // The toolkit takes its options with one dash or two.
        std::string_view a = args[i];
        // "--platform" becomes "-platform", and "--" becomes "-", which ends the scan.
        if (a.substr(0, 2) == "--") a.remove_prefix(1);
        if (a == "-") break;
        if (a == "-platform") facts.commandLinePlatform = true;
        // A -display value replaces DISPLAY for the X probe.
        if (a == "-display" && i + 1 < args.size()) display = args[i + 1];
    }
    if (facts.commandLinePlatform) return facts;
    facts.x11 = X11Reachable(display, facts.x11Problem);
    // Wayland is probed only when X failed, so with both available only X is recorded.
    if (!facts.x11) facts.wayland = WaylandReachable(facts.waylandProblem);
    return facts;
}

bool InstalledQtHasPlatform(const std::string& name) {
    // "wayland" maps to libqwayland-generic.so, "xcb" to libqxcb.so and any other name n to
    // libqn.so. The folders searched are those in QT_QPA_PLATFORM_PLUGIN_PATH, then each
    // QT_PLUGIN_PATH entry plus "/platforms", then the installed plugin folder.
    const std::string file =
        name == "wayland" ? "libqwayland-generic.so" : name == "xcb" ? "libqxcb.so" : "libq" + name + ".so";
    std::vector<std::string> folders = Split(Getenv("QT_QPA_PLATFORM_PLUGIN_PATH"), ':');
    for (const std::string& dir : Split(Getenv("QT_PLUGIN_PATH"), ':'))
        if (!dir.empty()) folders.push_back(dir + "/platforms");
    folders.push_back(QLibraryInfo::path(QLibraryInfo::PluginsPath).toStdString() + "/platforms");
    for (const std::string& dir : folders) {
        struct stat st {};
        // Empty folder entries left by Split are skipped here, and only a regular file counts.
        if (!dir.empty() && ::stat((dir + "/" + file).c_str(), &st) == 0 && S_ISREG(st.st_mode)) return true;
    }
    return false;
}

std::optional<int> PrepareDisplay(const char* program, int argc, char** argv, std::vector<char*>& args,
                                  std::function<bool(const std::string&)> hasPlatform) {
    // The program name is left out, and argc 0 gives an empty list.
    const std::vector<std::string> given(argv + std::min(argc, 1), argv + argc);
    const DisplayChoice choice = ChooseDisplay(ProbeDisplays(given, std::move(hasPlatform)));
    if (!choice.problem.empty()) {
        std::fprintf(stderr, "%s: no display: %s\n", program, choice.problem.c_str());
        return 1;
    }
    // An empty platform with no problem appends nothing, and the toolkit chooses.
    if (!choice.platform.empty()) {
        // The toolkit keeps pointers into its arguments for the program's life.
        static char option[] = "-platform";
        static std::string platform;
        platform = choice.platform;
        args.push_back(option);
        args.push_back(platform.data());
    }
    return std::nullopt;
}

}  // namespace rvt::platform
