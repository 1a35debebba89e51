// A CSV roster checked row by row before a data file is made from it: the
// records it holds, or every problem found, each with its line and a line
// of text that says what is wrong.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "records/record.h"
#include "records/utf8_text.h"

namespace mis {

struct RosterProblem {
  size_t line;
  std::string text;
};

struct RosterImport {
  std::vector<Data> records;  // complete only when there is no problem
  std::vector<RosterProblem> problems;
};

RosterImport readRoster(std::string_view csv, const GbkUtf8& text);

// Text from a file or the command line as a message shows it: control bytes
// and bytes that are no UTF-8 become "?", and a long text is cut short.
std::string shownText(std::string_view text, size_t maxCharacters = 32);

}  // namespace mis
