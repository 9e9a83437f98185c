/*
 * Renders a movie descriptor either as one JSON object or as "Name: value" lines, walking
 * kDescriptorLines so that both forms list the fields in the same order. Text fields are decoded
 * for display (kept as UTF-8 when valid, else converted from Windows-1252) and, for JSON, also
 * escaped. Integer fields are written as decimal numbers. Output goes to an OutputSink in pieces,
 * and DescriptorToJson and DescriptorToText only collect those pieces into one string.
 */
#include "DescriptorJson.h"

#include <algorithm>
#include <cstdio>

#include "descriptor/TextCodec.h"

namespace rvt {

namespace {

void AppendJsonString(std::string& out, std::string_view utf8) {
    out += '"';
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        switch (c) {
        case '"': out += "\\\""; continue;
        case '\\': out += "\\\\"; continue;
        case '\n': out += "\\n"; continue;
        case '\r': out += "\\r"; continue;
        case '\t': out += "\\t"; continue;
        default: break;
        }
        char esc[8];
        if (c < 0x20 || c == 0x7F) {
            std::snprintf(esc, sizeof esc, "\\u%04x", c);
            out += esc;
        } else if (c == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(utf8[i + 1]) < 0xA0) {
            // C1 controls (U+0080..U+009F) are control characters too.
            std::snprintf(esc, sizeof esc, "\\u%04x", static_cast<unsigned char>(utf8[i + 1]));
            out += esc;
            ++i;
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
}

// A text field as a JSON string, decoded for display and escaped, a piece at
// a time. Pieces of UTF-8 end on whole characters, so no escape is split.
void WriteJsonString(const std::string& bytes, const OutputSink& out) {
    constexpr std::size_t kPiece = 64 * 1024;
    // Decided once for the whole field, so every piece is handled alike. A Windows-1252 field may
    // be cut at any byte, because each byte converts on its own.
    const bool utf8 = IsValidUtf8(bytes);
    out("\"");
    std::string escaped;
    for (std::size_t from = 0; from < bytes.size();) {
        std::size_t to = std::min(bytes.size(), from + kPiece);
        if (utf8)
            while (to < bytes.size() && (static_cast<unsigned char>(bytes[to]) & 0xC0) == 0x80) ++to;
        const std::string_view piece(bytes.data() + from, to - from);
        escaped.clear();
        AppendJsonString(escaped, utf8 ? std::string(piece) : Cp1252ToUtf8(piece));
        // AppendJsonString quotes each piece; those quotes are dropped so the pieces join into the
        // single string between the quotes written here.
        out(std::string_view(escaped).substr(1, escaped.size() - 2));  // without its quotes
        from = to;
    }
    out("\"");
}

}  // namespace

void WriteDescriptorJson(const TMovieDescriptor& d, const std::optional<ReadFailure>& error, const OutputSink& out) {
    out("{");
    for (const auto& line : kDescriptorLines) {
        out("\"");
        out(line.name);
        out("\": ");
        // The variant holds either a text member or an int32 member; anything that is not text is
        // read as the integer alternative.
        if (auto text = std::get_if<std::string TMovieDescriptor::*>(&line.field)) {
            WriteJsonString(d.**text, out);
        } else {
            out(std::to_string(d.*std::get<std::int32_t TMovieDescriptor::*>(line.field)));
        }
        out(", ");
    }
    out("\"error\": ");
    if (error) {
        std::string e = "{\"code\": " + std::to_string(error->code) + ", \"message\": ";
        // The message is escaped like a text field, but in one go rather than in pieces.
        AppendJsonString(e, error->message);
        out(e + "}");
    } else {
        out("null");
    }
    out("}\n");
}

std::string DescriptorToJson(const TMovieDescriptor& d, const std::optional<ReadFailure>& error) {
    std::string s;
    WriteDescriptorJson(d, error, [&](std::string_view piece) { s += piece; });
    return s;
}

void WriteDescriptorText(const TMovieDescriptor& d, const OutputSink& out) {
    for (const auto& line : kDescriptorLines) {
        out(line.name);
        out(": ");
        if (auto text = std::get_if<std::string TMovieDescriptor::*>(&line.field)) {
            // Decoded but not escaped, so a title holding line feeds spans several output lines.
            out(DecodeForDisplay(d.**text));
        } else {
            out(std::to_string(d.*std::get<std::int32_t TMovieDescriptor::*>(line.field)));
        }
        out("\n");
    }
}

std::string DescriptorToText(const TMovieDescriptor& d) {
    std::string s;
    WriteDescriptorText(d, [&](std::string_view piece) { s += piece; });
    return s;
}

}  // namespace rvt
