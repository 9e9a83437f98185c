/*
 * Reads a movie description line by line under a byte budget, handing each line to the callback
 * and throwing EDescriptionTooLong once the text would exceed that budget.
 */
#include "descriptor/Description.h"

#include <algorithm>
#include <string>

namespace rvt {

namespace {
std::string SizeText(std::size_t bytes) {
    // Only exact multiples of a mebibyte print as MiB: 1048576 gives "1 MiB", 1500000 gives
    // "1500000 bytes".
    if (bytes >= (std::size_t{1} << 20) && bytes % (std::size_t{1} << 20) == 0)
        return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " bytes";
}
}  // namespace

EDescriptionTooLong::EDescriptionTooLong(std::size_t capacity)
    : std::runtime_error("The movie description is too long to show: the box takes at most " + SizeText(capacity) +
                         " of text") {}

void ReadDescriptionLines(TextReader& file, std::size_t capacity,
                          const std::function<void(std::string_view line)>& line) {
    std::string text;
    std::size_t used = 0;
    bool first = true;
    do {
        // Each line after the first costs one byte for its break: with capacity 10 and a first
        // line of 4 bytes, the second may be 10 - 5 = 5 bytes long.
        const std::size_t lineBreak = first ? 0 : 1;
        const std::size_t room = capacity - std::min(used + lineBreak, capacity);
        // Never more than the room is read: a file without line ends may be huge.
        if (used + lineBreak > capacity || !file.ReadTextLine(text, room)) throw EDescriptionTooLong(capacity);
        used += lineBreak + text.size();
        first = false;
        line(text);
    } while (!file.AtEndOfText());
}

}  // namespace rvt
