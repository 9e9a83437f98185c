#pragma once
// Descriptor texts are bytes. Where they meet the screen they are read as
// UTF-8 when valid, otherwise as Windows-1252.
#include <optional>
#include <string>
#include <string_view>

namespace rvt {

bool IsValidUtf8(std::string_view bytes);

// Windows-1252 bytes to UTF-8. The five bytes 1252 leaves undefined map to the
// C1 controls of the same number, so they come back unchanged.
std::string Cp1252ToUtf8(std::string_view bytes);

// UTF-8 to Windows-1252; nullopt when some character has no 1252 byte.
std::optional<std::string> Utf8ToCp1252(std::string_view utf8);

// The display form of a descriptor text, as UTF-8.
std::string DecodeForDisplay(std::string_view bytes);

}  // namespace rvt
