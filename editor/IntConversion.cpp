/*
 * Reads 32-bit integers from text. Leading spaces and a sign are allowed, and "$", "x" or "0x"
 * selects hexadecimal. Decimal must fit the signed range, while hexadecimal takes any 32-bit
 * pattern and wraps it into a signed value. TryStrToInt reports failure as nullopt. StrToInt turns
 * that failure into an EConvertError whose translatable message names the text.
 */
#include "editor/IntConversion.h"

#include <QCoreApplication>
#include <QString>

namespace rvt::editor {

namespace {

// Returns -1 for a non-digit or for a digit too large for the base. For example, 'a' in base 10
// gives 10, which is rejected.
int DigitValue(char c, int base) {
    int v = -1;
    if (c >= '0' && c <= '9')
        v = c - '0';
    else if (c >= 'a' && c <= 'f')
        v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        v = c - 'A' + 10;
    return v < base ? v : -1;
}

}  // namespace

std::optional<std::int32_t> TryStrToInt(std::string_view t) {
    std::size_t i = 0;
    while (i < t.size() && t[i] == ' ') ++i;
    bool negative = false;
    // Only spaces are skipped, and only before the sign. Any later space, including a trailing
    // one, fails the digit test.
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    int base = 10;
    if (i < t.size() && (t[i] == '$' || t[i] == 'x' || t[i] == 'X')) {
        base = 16, ++i;
    } else if (i + 1 < t.size() && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
        base = 16, i += 2;
    }
    // Nothing left to read, as in "", "-" or "$", fails.
    if (i == t.size()) return std::nullopt;
    // Decimal must fit the signed range; hexadecimal is read as 32 bits.
    const std::uint64_t limit = base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    std::uint64_t value = 0;
    for (; i < t.size(); ++i) {
        const int d = DigitValue(t[i], base);
        if (d < 0) return std::nullopt;
        value = value * base + d;
        // Checked after each digit, so the value stays at most limit times 16 plus 15 and never
        // wraps the 64-bit total.
        if (value > limit) return std::nullopt;
    }
    auto bits = static_cast<std::uint32_t>(value);
    // Negation is done on unsigned bits to avoid signed overflow. "-2147483648" gives 0x80000000,
    // which is the lowest int32. "$FFFFFFFF" gives -1.
    if (negative) bits = 0u - bits;
    return static_cast<std::int32_t>(bits);
}

EConvertError::EConvertError(std::string_view text)
    : ETranslatableError("rvt::editor::Conversion", QT_TRANSLATE_NOOP("rvt::editor::Conversion", "'%1' is not a valid integer value"),
                         {QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))}) {}

std::int32_t StrToInt(std::string_view text) {
    if (auto v = TryStrToInt(text)) return *v;
    throw EConvertError(text);
}

}  // namespace rvt::editor
