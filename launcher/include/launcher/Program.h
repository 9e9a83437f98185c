#pragma once
// The launcher's program entry, shared by the installed program and the
// disc runtime's copy of it.
#include <functional>
#include <string>

namespace rvt::launcher {

// What the disc runtime gives the launcher that runs from it.
struct DiscRuntime {
    // The runtime folder (.rvt), as the file system spells it; the disc's
    // root is the folder that holds it.
    std::string folder;
    // Whether the disc carries the Qt platform `name` ("xcb", "wayland").
    std::function<bool(const std::string& name)> hasPlatform;
    // Loads the disc's plugins for `platform`, and those every platform
    // uses, and makes them known to Qt. False, with `error` set, when one
    // cannot be loaded.
    std::function<bool(const std::string& platform, std::string& error)> loadPlugins;
};

// Runs the launcher. With `disc`, it runs from a disc: Qt's plugins and the
// fonts come from the runtime, never from the host's Qt, and without a DISC
// argument it works in the disc's root, wherever it was started.
int RunLauncher(int argc, char** argv, const DiscRuntime* disc = nullptr);

}  // namespace rvt::launcher
