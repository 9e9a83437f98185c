#include "launcher/core/CodecCheck.h"

#include "platform/Files.h"

namespace rvt::launcher {

std::string CodecDllPath() {
    // System, not System32: that is where the codec's installer puts it.
    return platform::WindowsDirectory() + "\\System\\Kelpac32.dll";
}

bool CodecInstalled() { return platform::FileExists(CodecDllPath()); }

}  // namespace rvt::launcher
