#include "launcher/core/DisplayText.h"

#include <string_view>

#include "descriptor/TextCodec.h"

namespace rvt::launcher {

QString DisplayText(const std::string& bytes) { return QString::fromStdString(rvt::DecodeForDisplay(bytes)); }

QString DisplayText(const std::string& bytes, ShownPart part) {
    if (bytes.size() <= kShownTextBytes) return DisplayText(bytes);
    // The decoding is decided by the whole text, so a part reads as it would
    // within the whole.
    const bool utf8 = rvt::IsValidUtf8(bytes);
    std::size_t from = part == ShownPart::Start ? 0 : (bytes.size() - kShownTextBytes) / 2;
    std::size_t to = from + kShownTextBytes;
    if (utf8) {
        // Whole characters only: no cut through a multi-byte sequence.
        const auto continuation = [&](std::size_t i) { return (static_cast<unsigned char>(bytes[i]) & 0xC0) == 0x80; };
        while (from < to && continuation(from)) ++from;
        while (to > from && to < bytes.size() && continuation(to)) --to;
    }
    const std::string_view shown(bytes.data() + from, to - from);
    return utf8 ? QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()))
                : QString::fromStdString(rvt::Cp1252ToUtf8(shown));
}

}  // namespace rvt::launcher
