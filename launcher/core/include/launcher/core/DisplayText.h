#pragma once
// The descriptor's texts as the launcher shows them.
#include <QString>
#include <cstddef>
#include <string>

namespace rvt::launcher {

// A descriptor text as shown on screen (UTF-8 when valid, else Windows-1252).
QString DisplayText(const std::string& bytes);

// The launcher's labels and fields are a few hundred pixels wide: they are
// given at most this many bytes of a text, so an enormous descriptor line
// costs no more to show than a short one.
inline constexpr std::size_t kShownTextBytes = 4096;
// Which part a box shows of a text too long for it: a field from its left
// edge shows the start, a centred label the middle.
enum class ShownPart { Start, Middle };
// The part of a descriptor text that a box can show, decoded as the whole
// text would be; the whole text when it is short.
QString DisplayText(const std::string& bytes, ShownPart part);

}  // namespace rvt::launcher
