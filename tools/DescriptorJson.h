#pragma once
#include <optional>
#include <string>

#include "descriptor/MovieDescriptor.h"

namespace rvt {

struct ReadFailure {
    int code;
    std::string message;
};

// One JSON object: the sixteen fields in file order, then "error".
std::string DescriptorToJson(const TMovieDescriptor& d, const std::optional<ReadFailure>& error);

// "Name: value" lines, values as raw bytes.
std::string DescriptorToText(const TMovieDescriptor& d);

}  // namespace rvt
