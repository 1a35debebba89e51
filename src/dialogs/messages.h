// The error lines that more than one dialog prints.
#pragma once

#include <string_view>

namespace mis {

inline constexpr std::string_view kInputError = "\aERR: Input error, try again.";
inline constexpr std::string_view kDataNotFound = "\aERR: Data not found.";
inline constexpr std::string_view kNotEnoughSpace = "\aERR: Not enough space";
inline constexpr std::string_view kCannotOpenFile = "\aERR: Cannot open the file, try again.";

}  // namespace mis
