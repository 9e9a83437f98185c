/*
 * Lets tests wait for work that arrives through Qt's event loop by handling events and re-checking
 * a condition every 5 ms, with a deadline so a stuck wait fails instead of hanging.
 */
#pragma once
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

#include "testsupport/TempFiles.h"

namespace rvt::test {

// Polls `done` (processing Qt events) until it holds or `ms` passed.
inline bool WaitFor(const std::function<bool()>& done, int ms = 5000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace rvt::test
