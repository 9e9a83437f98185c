#include "DescriptorJson.h"

#include <cstdio>

#include "descriptor/TextCodec.h"

namespace rvt {

namespace {

void AppendJsonString(std::string& out, const std::string& utf8) {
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

}  // namespace

std::string DescriptorToJson(const TMovieDescriptor& d, const std::optional<ReadFailure>& error) {
    std::string out = "{";
    for (const auto& line : kDescriptorLines) {
        out += '"';
        out += line.name;
        out += "\": ";
        if (auto text = std::get_if<std::string TMovieDescriptor::*>(&line.field)) {
            AppendJsonString(out, DecodeForDisplay(d.**text));
        } else {
            out += std::to_string(d.*std::get<std::int32_t TMovieDescriptor::*>(line.field));
        }
        out += ", ";
    }
    out += "\"error\": ";
    if (error) {
        out += "{\"code\": " + std::to_string(error->code) + ", \"message\": ";
        AppendJsonString(out, error->message);
        out += "}";
    } else {
        out += "null";
    }
    out += "}\n";
    return out;
}

std::string DescriptorToText(const TMovieDescriptor& d) {
    std::string out;
    for (const auto& line : kDescriptorLines) {
        out += line.name;
        out += ": ";
        if (auto text = std::get_if<std::string TMovieDescriptor::*>(&line.field)) {
            out += d.**text;
        } else {
            out += std::to_string(d.*std::get<std::int32_t TMovieDescriptor::*>(line.field));
        }
        out += '\n';
    }
    return out;
}

}  // namespace rvt
