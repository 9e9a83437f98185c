#pragma once
// How the editor reads lines 10 and 15, and the disc-count check.
#include <string>
#include <string_view>
#include <utility>

namespace rvt::editor {

// Line 10 as text: set exactly when the launcher's number reading gives 1
// ("1", "01", "+1", " 1", "$1", "1 x"...). Anything else, non-numbers
// included, is clear.
bool InfoDisabledFromLine(std::string_view line);

// Line 15 split into disc number and disc count. Around the first " of " when
// there is one (so "10 of 12" survives); otherwise bytes 1 and 6, a position
// past the end giving an empty text.
std::pair<std::string, std::string> SplitDiscLine(std::string_view line);

// Line 15 as written: number, " of ", count.
std::string JoinDiscLine(std::string_view number, std::string_view count);

// The disc-count check: converts the count, then the number (EConvertError
// when either is no integer); false when the count is smaller than the number.
bool DiscCountPlausible(std::string_view number, std::string_view count);

inline constexpr const char* kDiscCountMessage = "I dont belive that you do that!";

}  // namespace rvt::editor
