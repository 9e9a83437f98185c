#pragma once
// The string-to-integer conversion the disc-count check uses.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Translations.h"

namespace rvt::editor {

// A text that is not an integer; what() is the message in English, Text() in
// the user's language (it is the platform's wording, not the editor's).
class EConvertError : public platform::ETranslatableError {
public:
    explicit EConvertError(std::string_view text);
};

// Leading blanks, an optional sign, then decimal digits, or hexadecimal digits
// after "$", "x" or "0x"; nothing may follow. nullopt when it is no integer.
std::optional<std::int32_t> TryStrToInt(std::string_view text);

// As TryStrToInt, raising EConvertError "'<text>' is not a valid integer value".
std::int32_t StrToInt(std::string_view text);

}  // namespace rvt::editor
