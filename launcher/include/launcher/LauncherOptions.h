#pragma once
// What tests and benchmarks may change about a launcher.
#include <cstddef>

#include "launcher/core/DescriptionText.h"
#include "launcher/core/FullScreenHandOff.h"
#include "launcher/core/Play.h"

namespace rvt::launcher {

struct LauncherOptions {
    int timer1IntervalMs = kHandOffIntervalMs;
    std::size_t descriptionCapacity = kDescriptionCapacity;
    HandOffLimits fullScreenLimits;
    HandOffClock fullScreenClock = HandOffClock::Steady();
};

}  // namespace rvt::launcher
