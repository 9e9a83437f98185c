/*
 * Small text rules for editor lines. A flag line counts as set only when it holds the number 1. A
 * disc line "N of M" is split into its two parts and joined back from them. The two parts are
 * compared as integers.
 */
#include "editor/EditorRules.h"

#include <cstdint>

#include "descriptor/TextFile.h"
#include "editor/IntConversion.h"

namespace rvt::editor {

namespace {
// The split and the join share this separator, so JoinDiscLine("2", "3") gives "2 of 3" and
// SplitDiscLine gives "2" and "3" back.
constexpr std::string_view kOf = " of ";
}

bool InfoDisabledFromLine(std::string_view line) {
    std::int32_t value = 0;
    return NumberLineValue(line, value) && value == 1;
}

std::pair<std::string, std::string> SplitDiscLine(std::string_view line) {
    if (const auto at = line.find(kOf); at != std::string_view::npos) {
        return {std::string(line.substr(0, at)), std::string(line.substr(at + kOf.size()))};
    }
    // Without " of ", the first and sixth bytes are taken. For example, "1 de 3" gives "1" and
    // "3". A byte beyond the end gives an empty part.
    const auto byteAt = [&](std::size_t i) { return i < line.size() ? std::string(1, line[i]) : std::string(); };
    return {byteAt(0), byteAt(5)};
}

std::string JoinDiscLine(std::string_view number, std::string_view count) {
    std::string line(number);
    line += kOf;
    line += count;
    return line;
}

bool DiscCountPlausible(std::string_view number, std::string_view count) {
    // Text that is not an integer, including an empty part, makes StrToInt throw EConvertError
    // instead of returning false.
    const std::int32_t c = StrToInt(count);
    const std::int32_t n = StrToInt(number);
    return c >= n;
}

}  // namespace rvt::editor
