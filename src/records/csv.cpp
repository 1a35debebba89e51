/*
 * Turns CSV text into rows or a whole sheet, picks the separator and writes single fields back.
 * The reader moves one position through the text: next() cuts fields at separators and line ends
 * and hands a quoted part to readQuoted(). It holds only a view, so the text must outlive it.
 * readCsvSheet() runs a reader to its end before asking for an unclosed quote.
 */
#include "records/csv.h"

namespace mis {

namespace {

bool needsQuotes(std::string_view field) {
  if (field.empty()) return false;
  if (field.find_first_of(",\"\r\n") != std::string_view::npos) return true;
  auto space = [](char c) { return c == ' ' || c == '\t'; };
  return space(field.front()) || space(field.back());
}

}  // namespace

CsvReader::CsvReader(std::string_view text, char separator, bool quotes)
    : text_(text), separator_(separator), quotes_(quotes) {}

// Must be called at a line end, as it reads text_[pos_] unchecked. Line and row advance together
// here; readQuoted() advances only the line, so the two drift apart after a quoted line break.
void CsvReader::skipLineEnd() {
  if (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ++pos_;
  ++pos_;
  ++line_;
  ++row_;
}

bool CsvReader::next(CsvRow& row) {
  while (pos_ < text_.size() && atLineEnd()) skipLineEnd();  // empty lines
  if (pos_ == text_.size() || unclosedQuoteRow_ != 0) return false;
  row.line = line_;
  row.row = row_;
  row.textAfterQuote = false;
  size_t count = 0;
  for (;;) {
    if (count == row.fields.size()) row.fields.emplace_back();
    std::string& field = row.fields[count++];
    field.clear();
    if (quotes_ && pos_ < text_.size() && text_[pos_] == '"') {
      if (!readQuoted(field)) {
        // Rows count from 1, so this is never 0 and makes every later call return false too.
        unclosedQuoteRow_ = row.row;
        return false;
      }
      if (pos_ < text_.size() && text_[pos_] != separator_ && !atLineEnd()) {
        row.textAfterQuote = true;
      }
    }
    // Also runs after a quoted part: "ab"c gives abc. A separator at the very end of the text
    // leaves one more, empty field: "a," has two.
    size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] != separator_ && !atLineEnd()) ++pos_;
    field.append(text_.substr(start, pos_ - start));
    if (pos_ < text_.size() && text_[pos_] == separator_) {
      ++pos_;
      continue;
    }
    if (pos_ < text_.size()) skipLineEnd();
    row.fields.resize(count);
    return true;
  }
}

// The quoted part of a field, from its opening quote to its closing one.
bool CsvReader::readQuoted(std::string& field) {
  ++pos_;
  for (;;) {
    size_t quote = text_.find('"', pos_);
    if (quote == std::string_view::npos) return false;
    std::string_view part = text_.substr(pos_, quote - pos_);
    for (size_t i = 0; i < part.size(); ++i) {
      // Line ends inside the field still count as lines of the file.
      if (part[i] == '\n' || (part[i] == '\r' && (i + 1 == part.size() || part[i + 1] != '\n'))) {
        ++line_;
      }
    }
    field.append(part);
    pos_ = quote + 1;
    // A doubled quote stands for one and the field goes on: "a""b" gives a"b.
    if (pos_ < text_.size() && text_[pos_] == '"') {
      field.push_back('"');
      ++pos_;
      continue;
    }
    return true;
  }
}

CsvSheet readCsvSheet(std::string_view text, char separator, bool quotes) {
  CsvSheet csv;
  CsvReader reader(text, separator, quotes);
  for (CsvRow row; reader.next(row);) {
    if (row.textAfterQuote) csv.textAfterQuote.push_back(row.row);
    SheetRow& sheetRow = csv.sheet.rows.emplace_back();
    sheetRow.row = row.row;
    for (std::string& field : row.fields) {
      auto kind = field.empty() ? SheetCell::Kind::Empty : SheetCell::Kind::Text;
      sheetRow.cells.push_back({kind, std::move(field)});
    }
  }
  // Rows before the unclosed one stay in the sheet; the broken row itself is not added.
  csv.unclosedQuoteRow = reader.unclosedQuoteRow();
  return csv;
}

char csvSeparator(std::string_view text) {
  size_t commas = 0, semicolons = 0, tabs = 0;
  bool quoted = false;
  for (char c : text) {
    if (c == '"') quoted = !quoted;  // a doubled quote closes and opens again
    if (quoted) continue;
    if (c == '\r' || c == '\n') break;
    if (c == ',') ++commas;
    if (c == ';') ++semicolons;
    if (c == '\t') ++tabs;
  }
  // With 2 semicolons, 2 tabs and 1 comma this picks the semicolon; with none of them the comma is
  // left.
  if (semicolons > commas && semicolons >= tabs) return ';';
  if (tabs > commas && tabs > semicolons) return '\t';
  return ',';
}

void appendCsvField(std::string& out, std::string_view field) {
  if (!needsQuotes(field)) {
    out.append(field);
    return;
  }
  out.push_back('"');
  for (char c : field) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

}  // namespace mis
