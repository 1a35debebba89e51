// CSV as RFC 4180 has it, the way spreadsheets read and write it: fields
// separated by commas (or, as European spreadsheets save them, semicolons or
// tabs), rows by line ends, a field in double quotes may hold separators,
// line ends and quotes (doubled).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "records/sheet.h"

namespace mis {

struct CsvRow {
  size_t line = 0;  // the line the row starts on, counting from 1
  // The row as a spreadsheet counts it, from 1: every record is one row,
  // an empty line too, and a quoted line break does not start a new one.
  size_t row = 0;
  std::vector<std::string> fields;
  // A closing quote was followed by more text before the next comma; that
  // text was kept as part of the field.
  bool textAfterQuote = false;
};

// Reads CSV text row by row: a row ends at CR LF, LF or a lone CR; empty
// lines are skipped, though counted as rows. Without `quotes`, a double quote is a character like
// any other (plain tab-separated lines). Bytes are taken as they are:
// checking the text is the caller's business.
class CsvReader {
 public:
  explicit CsvReader(std::string_view text, char separator = ',', bool quotes = true);
  // The next row (its strings reused); false at the end of the text, and at
  // a quoted field that the text never closes.
  bool next(CsvRow& row);
  // The row where that quoted field opened; 0 when there is none.
  size_t unclosedQuoteRow() const { return unclosedQuoteRow_; }

 private:
  bool atLineEnd() const { return text_[pos_] == '\r' || text_[pos_] == '\n'; }
  void skipLineEnd();
  bool readQuoted(std::string& field);

  std::string_view text_;
  char separator_;
  bool quotes_;
  size_t pos_ = 0;
  size_t line_ = 1;
  size_t row_ = 1;
  size_t unclosedQuoteRow_ = 0;
};

// A CSV text as a sheet of text cells (the sheet's name empty), rows
// counted as a spreadsheet counts them, with what the reader found wrong.
struct CsvSheet {
  Sheet sheet;
  std::vector<size_t> textAfterQuote;  // rows where text followed a closing quote
  size_t unclosedQuoteRow = 0;         // the row of a quoted field never closed; 0 if none
};
CsvSheet readCsvSheet(std::string_view text, char separator, bool quotes = true);

// The separator of the first row: whichever of comma, semicolon and tab it
// holds most of outside quotes, the first of them on a tie.
char csvSeparator(std::string_view text);

// Appends `field` to `out`, in double quotes when it holds a comma, a quote,
// a line end, or space at either end (which some readers would drop).
void appendCsvField(std::string& out, std::string_view field);

// The line end that ends every row written.
inline constexpr std::string_view kCsvLineEnd = "\r\n";

}  // namespace mis
