#pragma once
// The launcher's program entry, shared by the installed program and the
// disc runtime's copy of it.

namespace rvt::launcher {

// Runs the launcher. `runtimeDir` is the disc runtime's folder when the
// launcher runs from a disc, or null: its Qt plugins and fonts are then taken
// from there, never from the host's Qt.
int RunLauncher(int argc, char** argv, const char* runtimeDir = nullptr);

}  // namespace rvt::launcher
