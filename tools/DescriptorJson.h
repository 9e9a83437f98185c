#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "descriptor/MovieDescriptor.h"

namespace rvt {

struct ReadFailure {
    int code;
    std::string message;
};

// Takes the output piece by piece: a field may be enormous, and is never
// copied whole.
using OutputSink = std::function<void(std::string_view)>;

// One JSON object: the sixteen fields in file order, then "error".
void WriteDescriptorJson(const TMovieDescriptor& d, const std::optional<ReadFailure>& error, const OutputSink& out);
std::string DescriptorToJson(const TMovieDescriptor& d, const std::optional<ReadFailure>& error);

// "Name: value" lines in UTF-8, texts decoded as the launcher shows them.
void WriteDescriptorText(const TMovieDescriptor& d, const OutputSink& out);
std::string DescriptorToText(const TMovieDescriptor& d);

}  // namespace rvt
