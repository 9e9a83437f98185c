#pragma once
// For tests linked with the X11 test main (tests/support/X11TestMain.cpp),
// which starts a private Xvfb, and a window manager when asked to.
#include <optional>

#include "platform/WindowFrame.h"

// True when a window manager runs on the test display.
extern bool g_withWindowManager;

namespace rvt::test {

// The Motif hints on an X11 window, as xprop reads them back from the server;
// nullopt when the window has none.
std::optional<platform::MotifHints> MotifHintsOf(unsigned long long windowId);

}  // namespace rvt::test
