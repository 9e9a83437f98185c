#pragma once
// The movie description file, read line by line as the launcher's box takes
// it: in file order, up to the box's capacity.
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string_view>

#include "descriptor/TextFile.h"

namespace rvt {

// Raised for the line that would take the description box past its capacity.
class EDescriptionTooLong : public std::runtime_error {
public:
    explicit EDescriptionTooLong(std::size_t capacity);
};

// Hands every line of `file` to `line`, in file order until the end of the
// text. A line is read before the end is tested: an empty file gives one empty
// line, and a last line end adds no empty line after it. A line's bytes, and
// one more for the break before every line but the first, count against
// `capacity`: the line that would go past it raises EDescriptionTooLong after
// the lines before it were handed on, and is read no further than that.
void ReadDescriptionLines(TextReader& file, std::size_t capacity,
                          const std::function<void(std::string_view line)>& line);

}  // namespace rvt
