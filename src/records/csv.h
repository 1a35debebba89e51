// CSV as RFC 4180 has it, the way spreadsheets read and write it: fields
// separated by commas, rows by line ends, a field in double quotes may hold
// commas, line ends and quotes (doubled).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace mis {

struct CsvRow {
  size_t line;  // the line the row starts on, counting from 1
  std::vector<std::string> fields;
  // A closing quote was followed by more text before the next comma; that
  // text was kept as part of the field.
  bool textAfterQuote = false;
};

struct CsvTable {
  std::vector<CsvRow> rows;
  // The line where a quoted field opened that the text never closes (it
  // then runs to the end and its row is left out); 0 when there is none.
  size_t unclosedQuoteLine = 0;
};

// Reads CSV text. A UTF-8 byte-order mark at the start is skipped; a row
// ends at CR LF, LF or a lone CR; empty lines are no rows. Bytes are taken
// as they are: checking the text is the reader's business.
CsvTable parseCsv(std::string_view text);

// Appends `field` to `out`, in double quotes when it holds a comma, a quote,
// a line end, or space at either end (which some readers would drop).
void appendCsvField(std::string& out, std::string_view field);

// The line end that ends every row written.
inline constexpr std::string_view kCsvLineEnd = "\r\n";

}  // namespace mis
