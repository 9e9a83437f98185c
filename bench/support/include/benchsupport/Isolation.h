#pragma once
// A home of the benchmark's own: home, XDG and runtime folders and TMPDIR
// under one folder in the build tree, and no session bus, set in this
// process's environment before anything starts, so that every program it
// starts inherits them and nothing lands in the user's home or /tmp. The
// folder is kept between runs, as a user's caches would be.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace rvt::bench {

// Call first in main, before Qt or any thread starts. Returns the folder.
inline std::filesystem::path IsolateEnvironment(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    const fs::path base = fs::absolute(root);
    struct Entry {
        const char* variable;
        const char* folder;
    };
    static constexpr Entry kEntries[] = {
        {"HOME", "home"},          {"XDG_CONFIG_HOME", "config"}, {"XDG_CACHE_HOME", "cache"},
        {"XDG_DATA_HOME", "data"}, {"XDG_STATE_HOME", "state"},   {"XDG_RUNTIME_DIR", "runtime"},
        {"TMPDIR", "tmp"}};
    for (const Entry& e : kEntries) {
        fs::create_directories(base / e.folder);
        ::setenv(e.variable, (base / e.folder).c_str(), 1);
    }
    // Programs refuse a runtime folder that others can enter.
    fs::permissions(base / "runtime", fs::perms::owner_all);
    // Whoever needs a bus starts a private one; the user's must stay out of
    // reach, and an unset address makes programs try to start one.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    return base;
}

#ifdef RVT_BENCH_HOME
// The folder the build gave this benchmark.
inline std::filesystem::path IsolateEnvironment() { return IsolateEnvironment(RVT_BENCH_HOME); }
#endif

}  // namespace rvt::bench
