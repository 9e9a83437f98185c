#pragma once
// Whether the codec the movie needs is installed.
#include <string>

namespace rvt::launcher {

// The codec file under the Windows directory: "<windows>\System\Kelpac32.dll".
std::string CodecDllPath();
bool CodecInstalled();

}  // namespace rvt::launcher
