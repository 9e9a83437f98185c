#pragma once
// Which display the programs open their windows on. X11 whenever an X
// display can be reached, on a Wayland session too (through Xwayland): the
// windows are placed, framed and handed over as designed only there. A
// Wayland display natively only when there is no X display. With neither,
// a message that says so and exit status 1, instead of the toolkit's abort.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace rvt::platform {

// What the choice is made from.
struct DisplayFacts {
    std::string environmentPlatform;  // $QT_QPA_PLATFORM ("xcb", "wayland;xcb", "xcb:option", ...)
    bool commandLinePlatform = false;  // the command line names a platform itself (-platform NAME)
    bool x11 = false;                  // an X display could be reached
    std::string x11Problem;            // why not
    bool wayland = false;              // a Wayland display could be reached
    std::string waylandProblem;        // why not
    // Whether the toolkit can open a platform ("wayland", "offscreen", ...);
    // asked only when there is no X display.
    std::function<bool(const std::string&)> hasPlatform;
};

struct DisplayChoice {
    // The platform to ask the toolkit for, with the options the environment
    // gave it; empty when the command line decides, or when there is none.
    std::string platform;
    // Set when there is no display: what is wrong, for "no display: ...".
    std::string problem;
};

// The rule above. A platform that needs no display (offscreen, minimal),
// named in the environment, is kept when there is no X display.
DisplayChoice ChooseDisplay(const DisplayFacts& facts);

// The facts of this process: its environment, `args` (the command line
// without the program's name; -display DISPLAY counts), and the sockets.
// Connecting to the X server is the only sure test that it can be used.
DisplayFacts ProbeDisplays(const std::vector<std::string>& args,
                           std::function<bool(const std::string&)> hasPlatform);

// Whether Qt's own plugin folders hold the platform `name` (the installed
// programs; the disc runtime knows what it carries).
bool InstalledQtHasPlatform(const std::string& name);

// Before the application object exists: chooses the display for a program
// started with `argv` and appends "-platform NAME" to `args` (the argument
// vector handed to the application object, without its final null). Returns
// 1 after "PROGRAM: no display: ..." on standard error when there is none.
std::optional<int> PrepareDisplay(const char* program, int argc, char** argv, std::vector<char*>& args,
                                  std::function<bool(const std::string&)> hasPlatform);

}  // namespace rvt::platform
