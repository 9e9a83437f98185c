// Arbitrary bytes as a movie description, read up to a box capacity taken
// from the first byte: the lines handed on never take more than the
// capacity, the reading always ends, and only the designed error escapes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "descriptor/Description.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::size_t capacity = data[0] == 255 ? std::size_t(-1) : data[0];
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    auto file = rvt::TextReader::FromBuffer(bytes);
    std::size_t used = 0, lines = 0;
    bool tooLong = false;
    try {
        rvt::ReadDescriptionLines(file, capacity, [&](std::string_view line) {
            used += line.size() + (lines ? 1 : 0);
            ++lines;
            if (used > capacity) __builtin_trap();
            if (line.find('\r') != std::string_view::npos) __builtin_trap();
        });
    } catch (const rvt::EDescriptionTooLong&) {
        tooLong = true;
    }
    // Every line comes out: the lines and their breaks are at most the bytes.
    if (!tooLong && (lines == 0 || used > bytes.size())) __builtin_trap();
    if (lines > bytes.size() + 1) __builtin_trap();
    return 0;
}
