// The error lines that more than one dialog prints.
#pragma once

#include <string_view>

#include "console/console.h"

namespace mis {

inline constexpr std::string_view kInputError = "\aERR: Input error, try again.";
inline constexpr std::string_view kDataNotFound = "\aERR: Data not found.";
inline constexpr std::string_view kNotEnoughSpace = "\aERR: Not enough space";
inline constexpr std::string_view kCannotOpenFile = "\aERR: Cannot open the file, try again.";

// The error line for an answer the console could not give: one too long for
// memory, or one that is no record text.
inline std::string_view answerError(AnswerError error) {
  return error == AnswerError::TooLong ? kNotEnoughSpace : kInputError;
}

}  // namespace mis
