#include "records/roster_import.h"

#include <functional>
#include <map>
#include <optional>

#include "console/terminal_text.h"
#include "console/utf8.h"
#include "records/csv.h"
#include "records/roster.h"
#include "records/sheet_text.h"

namespace mis {

namespace {

std::string quoted(std::string_view text) { return "'" + shownText(text) + "'"; }

bool blank(const CsvRow& row) {
  for (const std::string& field : row.fields) {
    if (!field.empty()) return false;
  }
  return true;
}

// "a", "a and b", "a, b and c".
std::string listed(const std::vector<std::string>& items) {
  std::string text;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += i + 1 == items.size() ? " and " : ", ";
    text += items[i];
  }
  return text;
}

// Adds to an import's messages, counting its problems.
class Messages {
 public:
  explicit Messages(RosterImport& roster) : roster_(roster) {}
  void add(size_t line, std::string text, RosterMessage::Kind kind = RosterMessage::Kind::Problem) {
    roster_.messages.push_back({line, kind, std::move(text)});
    if (kind == RosterMessage::Kind::Problem) ++roster_.problems;
  }

 private:
  RosterImport& roster_;
};

// Which field holds which column: from the header, or, for the text
// export's lines, the five columns in their order.
class Columns {
 public:
  Columns() {
    for (int i = 0; i < kRosterColumns; ++i) {
      names_.emplace_back(rosterColumnName(static_cast<RosterColumn>(i)));
      position_[i] = static_cast<size_t>(i);
    }
  }
  // Reads the header row. A column of another name, or of none, is left out
  // (a comment, an empty column at the end) and said so in a note.
  Columns(const CsvRow& header, Messages& messages) : names_(header.fields) {
    auto problem = [&](std::string text) { messages.add(header.line, std::move(text)); };
    if (header.textAfterQuote) problem("text after the closing quote of a field");
    std::vector<std::string> leftOut;
    for (size_t i = 0; i < header.fields.size(); ++i) {
      const std::string& name = header.fields[i];
      std::optional<RosterColumn> column = rosterColumn(name);
      if (!column) {
        bool unnamed = name.find_first_not_of(" \t") == std::string::npos;
        leftOut.push_back(unnamed ? std::to_string(i + 1) + " (no name)" : quoted(name));
      } else if (position_[static_cast<int>(*column)]) {
        problem("column " + quoted(name) + " is a second '" +
                std::string(rosterColumnName(*column)) + "' column");
      } else {
        position_[static_cast<int>(*column)] = i;
      }
    }
    if (!leftOut.empty()) {
      bool one = leftOut.size() == 1;
      messages.add(
          header.line,
          (one ? "column " : "columns ") + listed(leftOut) + (one ? " is" : " are") + " left out",
          RosterMessage::Kind::Note);
    }
    for (RosterColumn needed :
         {RosterColumn::Number, RosterColumn::Name, RosterColumn::Gender, RosterColumn::Score}) {
      if (!has(needed)) problem("no '" + std::string(rosterColumnName(needed)) + "' column");
    }
  }

  size_t count() const { return names_.size(); }
  bool has(RosterColumn column) const { return position_[static_cast<int>(column)].has_value(); }
  const std::string& field(const CsvRow& row, RosterColumn column) const {
    return row.fields[*position_[static_cast<int>(column)]];
  }
  const std::string& name(size_t i) const { return names_[i]; }

 private:
  std::vector<std::string> names_;
  std::optional<size_t> position_[kRosterColumns];
};

// A row's text field as record text, or the problem with it.
std::optional<std::string> textField(std::string_view field, RosterColumn column, size_t width,
                                     const GbkUtf8& text, std::vector<std::string>& problems) {
  std::string what(rosterColumnName(column));
  RosterText checked = rosterText(field, width, text);
  switch (checked.problem) {
    case RosterText::Problem::None:
      return std::move(checked.gbk);
    case RosterText::Problem::NotGbk:
      problems.push_back(what + " " + quoted(field) + " has a character that GBK cannot hold");
      break;
    case RosterText::Problem::Control: {
      char c = checked.control;
      std::string_view kind = c == '\0'                ? "a zero byte"
                              : c == '\n' || c == '\r' ? "a line break"
                              : c == '\t'              ? "a tab"
                                                       : "a control character";
      problems.push_back(what + " " + quoted(field) + " has " + std::string(kind));
      break;
    }
    case RosterText::Problem::TooLong:
      problems.push_back(what + " " + quoted(field) + " takes " +
                         std::to_string(checked.gbk.size()) + " bytes in GBK, more than " +
                         std::to_string(width));
      break;
  }
  return std::nullopt;
}

// What is missing from, or more than, a row of the wrong length.
std::string wrongLength(const CsvRow& row, const Columns& columns) {
  size_t have = row.fields.size();
  if (have < columns.count()) {
    std::vector<std::string> names;
    for (size_t i = have; i < columns.count(); ++i) names.push_back(quoted(columns.name(i)));
    return (names.size() == 1 ? "missing column " : "missing columns ") + listed(names);
  }
  if (have == columns.count() + 1) {
    return "extra field " + quoted(row.fields.back()) + " after the last column";
  }
  return std::to_string(have - columns.count()) + " extra fields after the last column";
}

// What is wrong with a line that is no text in the encoding the file is
// read in (`marked`: as its byte-order mark says), or seems to be in a
// Western code page.
std::string badLine(const SheetText::BadLine& line, SheetEncoding encoding, bool marked) {
  const std::string fix = "save the sheet as CSV UTF-8";
  if (line.seems) {
    std::string seems = "it seems to be " + std::string(sheetEncodingName(*line.seems)) + " (" +
                        quoted(line.reading) + ")";
    if (encoding == *line.seems) return seems + ", which import does not read: " + fix;
    return "not " + std::string(sheetEncodingName(encoding)) + " text like the rest of the file; " +
           seems + ": correct it in the sheet, or " + fix;
  }
  switch (encoding) {
    case SheetEncoding::Utf8:
      if (marked) return "not UTF-8 text, though the file begins with UTF-8's byte-order mark";
      return "not UTF-8 text like the rest of the file (" + fix + ")";
    case SheetEncoding::Utf16Le:
    case SheetEncoding::Utf16Be:
      return "not UTF-16 text: half a character";
    case SheetEncoding::Gbk:
    case SheetEncoding::Windows1252:
    case SheetEncoding::MacRoman:
      break;
  }
  return "neither UTF-8 nor GBK text (" + fix + ")";
}

// The record of a row whose length is right, or its problems. A sheet's
// numbers and names may carry an export's apostrophe against formulas; the
// text export writes them as they are.
std::optional<Data> readRecord(const CsvRow& row, const Columns& columns, bool sheet,
                               int32_t serial, const GbkUtf8& text,
                               std::vector<std::string>& wrong) {
  auto textOf = [&](RosterColumn column) {
    std::string_view field = columns.field(row, column);
    return sheet ? withoutFormulaGuard(field) : field;
  };
  Data record{};
  record.iSerial = serial;
  if (columns.has(RosterColumn::Serial)) {
    const std::string& field = columns.field(row, RosterColumn::Serial);
    std::optional<int32_t> value = rosterSerial(field);
    if (value) {
      record.iSerial = *value;
    } else {
      wrong.push_back("serial " + quoted(field) +
                      " is not an integer from -2147483648 to 2147483647");
    }
  }
  std::optional<std::string> number =
      textField(textOf(RosterColumn::Number), RosterColumn::Number, kStuNumLength, text, wrong);
  if (number) setField(record.sStuNum, *number);
  std::optional<std::string> name =
      textField(textOf(RosterColumn::Name), RosterColumn::Name, kStuNameLength, text, wrong);
  if (name) setField(record.sStuName, *name);
  const std::string& genderField = columns.field(row, RosterColumn::Gender);
  std::optional<bool> male = rosterGender(genderField);
  if (male) {
    record.bGender = *male ? 1 : 0;
  } else {
    wrong.push_back("gender " + quoted(genderField) +
                    " is none of \xE7\x94\xB7, \xE5\xA5\xB3, M, F, male, female, 1, 0");
  }
  const std::string& scoreField = columns.field(row, RosterColumn::Score);
  std::optional<int16_t> score = rosterScore(scoreField);
  if (score) {
    record.siCScore = *score;
  } else {
    wrong.push_back("score " + quoted(scoreField) + " is not an integer from " +
                    std::to_string(kLowestScore) + " to " + std::to_string(kHighestScore));
  }
  if (!wrong.empty()) return std::nullopt;
  return record;
}

}  // namespace

std::string shownText(std::string_view text, size_t maxCharacters) {
  std::string valid;
  for (size_t characters = 0; !text.empty(); ++characters) {
    if (characters == maxCharacters) {
      valid += "...";
      break;
    }
    size_t length = utf8CharLength(text);
    if (length == 0) {
      valid.push_back('?');
      length = 1;
    } else {
      valid.append(text.substr(0, length));
    }
    text.remove_prefix(length);
  }
  return terminalText(valid);
}

RosterImport readRoster(std::string_view bytes, const GbkUtf8& text) {
  RosterImport result;
  Messages messages(result);
  // The text export: tab-separated lines without a header, each beginning
  // with its serial, and nothing in quotes.
  auto textExport = [](std::string_view lines) {
    return csvSeparator(lines) == '\t' &&
           rosterSerial(lines.substr(0, lines.find_first_of("\t\r\n")));
  };
  SheetText sheet = decodeSheet(bytes, text);
  result.encoding = sheet.encoding;
  bool marked = bytes.starts_with(kUtf8ByteOrderMark);
  for (const SheetText::BadLine& line : sheet.badLines) {
    messages.add(line.line, badLine(line, sheet.encoding, marked));
  }
  if (sheet.ambiguous) {
    messages.add(sheet.ambiguous->line,
                 "this line reads as UTF-8 " + quoted(sheet.ambiguous->asUtf8) + " and as GBK " +
                     quoted(sheet.ambiguous->asGbk) +
                     ", and nothing tells which is right: save the sheet as CSV UTF-8");
  }
  if (!sheet.badLines.empty() || sheet.ambiguous) return result;

  std::string_view csv = sheet.utf8;
  result.separator = csvSeparator(csv);
  result.header = !textExport(csv);
  CsvReader reader(csv, result.separator, result.header);
  CsvRow row;
  auto unclosed = [&] {
    if (reader.unclosedQuoteLine() != 0) {
      messages.add(reader.unclosedQuoteLine(), "a quoted field is never closed");
    }
  };
  std::optional<Columns> columns;
  if (!result.header) {
    columns.emplace();
  } else if (reader.next(row)) {
    columns.emplace(row, messages);
  } else {
    if (reader.unclosedQuoteLine() == 0) messages.add(1, "no header line");
    unclosed();
    return result;
  }
  if (result.problems != 0) {
    while (reader.next(row)) {
    }
    unclosed();
    return result;
  }

  // The line each student number was first seen on. The dialog takes a
  // number twice, so import does too, but says so: a search finds only the
  // first record of a number.
  std::map<std::string, size_t, std::less<>> numbers;
  int32_t serial = 0;
  while (reader.next(row)) {
    if (blank(row)) continue;  // a spreadsheet's empty row
    ++serial;
    std::vector<std::string> wrong;
    if (row.textAfterQuote) {
      wrong.push_back("text after the closing quote of a field");
    } else if (row.fields.size() != columns->count()) {
      wrong.push_back(wrongLength(row, *columns));
    } else if (std::optional<Data> record =
                   readRecord(row, *columns, result.header, serial, text, wrong)) {
      result.records.push_back(*record);
      std::string_view number = fieldText(record->sStuNum);
      auto [first, added] = numbers.emplace(number, row.line);
      if (!added && !number.empty()) {
        messages.add(row.line,
                     "student number " + quoted(columns->field(row, RosterColumn::Number)) +
                         " is also on line " + std::to_string(first->second) +
                         "; both are written, and a search finds the first",
                     RosterMessage::Kind::Warning);
      }
    }
    for (std::string& message : wrong) messages.add(row.line, std::move(message));
  }
  unclosed();
  return result;
}

std::string rosterForm(const RosterImport& roster) {
  std::string form = "read as " + std::string(sheetEncodingName(roster.encoding));
  if (roster.separator == 0) return form;
  form += roster.separator == ','   ? ", separated by commas"
          : roster.separator == ';' ? ", separated by semicolons"
                                    : ", separated by tabs";
  if (!roster.header) form += ", without a header";
  return form;
}

}  // namespace mis
