#pragma once
// Another program's process, as the shell, the window lists and the media
// players name it.
#include <cstdint>

namespace rvt::platform {

// 0: not known.
using ProcessId = std::int64_t;

}  // namespace rvt::platform
