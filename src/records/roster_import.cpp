#include "records/roster_import.h"

#include <algorithm>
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

using Kind = SheetCell::Kind;

std::string quoted(std::string_view text) { return "'" + shortShownText(text) + "'"; }

// A cell's text (a number's or a date's as the sheet shows it) without the
// spaces around it; empty past the row's last cell.
std::string_view cellText(const SheetRow& row, size_t column) {
  return column < row.cells.size() ? rosterTrimmed(row.cells[column].text) : std::string_view();
}

Kind cellKind(const SheetRow& row, size_t column) {
  return column < row.cells.size() ? row.cells[column].kind : Kind::Empty;
}

bool blank(const SheetRow& row) {
  for (size_t i = 0; i < row.cells.size(); ++i) {
    if (!cellText(row, i).empty()) return false;
  }
  return true;
}

// The number of cells up to the last that is not blank.
size_t usedWidth(const SheetRow& row) {
  size_t width = row.cells.size();
  while (width > 0 && cellText(row, width - 1).empty()) --width;
  return width;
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

// 99990 as "99,990".
std::string withThousands(size_t count) {
  std::string digits = std::to_string(count);
  for (size_t i = digits.size(); i > 3; i -= 3) digits.insert(i - 3, ",");
  return digits;
}

// Adds to an import's messages, counting its problems.
class Messages {
 public:
  explicit Messages(RosterImport& roster) : roster_(roster) {}
  void add(size_t row, std::string text, RosterMessage::Kind kind = RosterMessage::Kind::Problem) {
    roster_.messages.push_back({row, kind, std::move(text)});
    if (kind == RosterMessage::Kind::Problem) ++roster_.problems;
  }

 private:
  RosterImport& roster_;
};

constexpr RosterColumn kNeeded[] = {RosterColumn::Number, RosterColumn::Name, RosterColumn::Gender,
                                    RosterColumn::Score};

// How many of the needed columns a row names.
int namedColumns(const SheetRow& row) {
  bool named[kRosterColumns] = {};
  for (size_t i = 0; i < row.cells.size(); ++i) {
    if (std::optional<RosterColumn> column = rosterColumn(cellText(row, i))) {
      named[static_cast<int>(*column)] = true;
    }
  }
  int count = 0;
  for (RosterColumn needed : kNeeded) count += named[static_cast<int>(needed)] ? 1 : 0;
  return count;
}

// The names a note lists at most; the rest are counted.
constexpr size_t kNamesListed = 10;

// Which cell holds which column: from the header, or, for the text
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
  // (a comment, an empty column at the end) and said so in a note; empty
  // columns before the first named one are no news.
  Columns(const SheetRow& header, Messages& messages) {
    auto problem = [&](std::string text) { messages.add(header.row, std::move(text)); };
    std::vector<std::string> leftOut;
    size_t unlisted = 0;
    bool named = false;
    for (size_t i = 0; i < header.cells.size(); ++i) {
      std::string_view name = cellText(header, i);
      names_.emplace_back(name);
      std::optional<RosterColumn> column = rosterColumn(name);
      if (!column) {
        if (name.empty() && !named) continue;
        if (leftOut.size() == kNamesListed) {
          ++unlisted;
        } else {
          leftOut.push_back(name.empty() ? std::to_string(i + 1) + " (no name)" : quoted(name));
        }
        continue;
      }
      named = true;
      if (position_[static_cast<int>(*column)]) {
        problem("column " + quoted(name) + " is a second '" +
                std::string(rosterColumnName(*column)) + "' column");
      } else {
        position_[static_cast<int>(*column)] = i;
      }
    }
    if (!leftOut.empty()) {
      bool one = leftOut.size() == 1 && unlisted == 0;
      std::string names = listed(leftOut);
      if (unlisted != 0) {
        names = leftOut.front();
        for (size_t i = 1; i < leftOut.size(); ++i) names += ", " + leftOut[i];
        names += " and " + withThousands(unlisted) + " more";
      }
      messages.add(header.row,
                   (one ? "column " : "columns ") + names + (one ? " is" : " are") + " left out",
                   RosterMessage::Kind::Note);
    }
    for (RosterColumn needed : kNeeded) {
      if (!has(needed)) problem("no '" + std::string(rosterColumnName(needed)) + "' column");
    }
  }

  size_t count() const { return names_.size(); }
  bool has(RosterColumn column) const { return position_[static_cast<int>(column)].has_value(); }
  size_t position(RosterColumn column) const { return *position_[static_cast<int>(column)]; }
  const std::string& name(size_t i) const { return names_[i]; }

 private:
  std::vector<std::string> names_;
  std::optional<size_t> position_[kRosterColumns];
};

// A row's text field as record text, or the problem with it.
std::optional<std::string> textField(std::string_view field, RosterColumn column, size_t width,
                                     const GbkUtf8& text, std::vector<std::string>& problems) {
  std::string what(rosterColumnName(column));
  if (onlyQuestionMarks(field)) {
    problems.push_back(what + " " + quoted(field) +
                       " is only question marks: the program that saved the sheet could not "
                       "save its characters (save it as CSV UTF-8)");
    return std::nullopt;
  }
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
std::string wrongLength(const SheetRow& row, const Columns& columns) {
  size_t have = row.cells.size();
  if (have < columns.count()) {
    std::vector<std::string> names;
    for (size_t i = have; i < columns.count(); ++i) names.push_back(quoted(columns.name(i)));
    return (names.size() == 1 ? "missing column " : "missing columns ") + listed(names);
  }
  if (have == columns.count() + 1) {
    return "extra field " + quoted(row.cells.back().text) + " after the last column";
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

// A workbook cell's text where text or a whole number is needed, or the
// problem with it: a number with decimals, a date, a true/false value, an
// error. A CSV file's cells are all text.
std::optional<std::string_view> cellValue(const SheetRow& row, size_t column, RosterColumn what,
                                          std::vector<std::string>& wrong) {
  std::string_view text = cellText(row, column);
  std::string name(rosterColumnName(what));
  bool number = what == RosterColumn::Serial || what == RosterColumn::Score;
  switch (cellKind(row, column)) {
    case Kind::Empty:
    case Kind::Text:
      return text;
    case Kind::Number:
      if (text.find_first_not_of("-0123456789") == std::string_view::npos) return text;
      wrong.push_back(name + " " + quoted(text) + " is not a whole number" +
                      (what == RosterColumn::Score ? ": round it in the sheet" : ""));
      return std::nullopt;
    case Kind::Date:
      wrong.push_back(name + " " + quoted(text) + " is a date in the sheet, not " +
                      (number ? "a number" : "text"));
      return std::nullopt;
    case Kind::Boolean:
      wrong.push_back(name + " " + quoted(text) + " is a true/false value in the sheet, not " +
                      (number ? "a number" : "text"));
      return std::nullopt;
    case Kind::Error:
      wrong.push_back(name + " " + quoted(text) + " is an error value in the sheet");
      return std::nullopt;
  }
  return std::nullopt;
}

// The record of a row whose length is right, or its problems. A CSV file's
// numbers and names may carry an export's apostrophe against formulas
// (`guarded`); the text export writes them as they are, and a workbook's
// text cell is never a formula, so its apostrophes are the text's own.
std::optional<Data> readRecord(const SheetRow& row, const Columns& columns, bool guarded,
                               int32_t serial, const GbkUtf8& text,
                               std::vector<std::string>& wrong) {
  auto value = [&](RosterColumn column) {
    return cellValue(row, columns.position(column), column, wrong);
  };
  Data record{};
  record.iSerial = serial;
  if (columns.has(RosterColumn::Serial)) {
    if (std::optional<std::string_view> field = value(RosterColumn::Serial)) {
      if (std::optional<int32_t> given = rosterSerial(*field)) {
        record.iSerial = *given;
      } else {
        wrong.push_back("serial " + quoted(*field) +
                        " is not an integer from -2147483648 to 2147483647");
      }
    }
  }
  auto textOf = [&](RosterColumn column, size_t width) -> std::optional<std::string> {
    std::optional<std::string_view> field = value(column);
    if (!field) return std::nullopt;
    return textField(guarded ? withoutFormulaGuard(*field) : *field, column, width, text, wrong);
  };
  if (std::optional<std::string> number = textOf(RosterColumn::Number, kStuNumLength)) {
    setField(record.sStuNum, *number);
  }
  if (std::optional<std::string> name = textOf(RosterColumn::Name, kStuNameLength)) {
    setField(record.sStuName, *name);
  }
  if (std::optional<std::string_view> field = value(RosterColumn::Gender)) {
    if (std::optional<bool> male = rosterGender(*field)) {
      record.bGender = *male ? 1 : 0;
    } else {
      wrong.push_back("gender " + quoted(*field) +
                      " is none of \xE7\x94\xB7, \xE5\xA5\xB3, M, F, male, female, 1, 0");
    }
  }
  if (std::optional<std::string_view> field = value(RosterColumn::Score)) {
    if (std::optional<int16_t> score = rosterScore(*field)) {
      record.siCScore = *score;
    } else {
      wrong.push_back("score " + quoted(*field) + " is not an integer from " +
                      std::to_string(kLowestScore) + " to " + std::to_string(kHighestScore));
    }
  }
  if (!wrong.empty()) return std::nullopt;
  return record;
}

// Where a sheet's rows come from, for what is checked of them.
struct SheetSource {
  bool csv = false;         // every row as long as the header, or it is a problem
  bool textExport = false;  // shaped like the text export: without a header, unless one is found
  const CsvSheet* flaws = nullptr;  // what the CSV reader found wrong; none in a workbook
};

// Whether a row is shaped like a line of the text export: a serial, a
// number, a name, a gender and a score, and nothing more.
bool likeTextExport(const SheetRow& row) {
  return usedWidth(row) == 5 && rosterSerial(cellText(row, 0)) && rosterGender(cellText(row, 3)) &&
         rosterScore(cellText(row, 4));
}

// Every row of a sheet checked, into `result`.
void checkSheet(const Sheet& sheet, const SheetSource& source, const GbkUtf8& text,
                RosterImport& result) {
  Messages messages(result);
  auto flawed = [&](size_t row) {
    return source.flaws != nullptr && std::binary_search(source.flaws->textAfterQuote.begin(),
                                                         source.flaws->textAfterQuote.end(), row);
  };
  auto unclosed = [&] {
    if (source.flaws != nullptr && source.flaws->unclosedQuoteRow != 0) {
      messages.add(source.flaws->unclosedQuoteRow, "a quoted field is never closed");
    }
  };
  // The header: the first row naming the four columns that are needed.
  // Without one, the row naming most of them says what is missing.
  std::vector<SheetRow>::const_iterator header = sheet.rows.end(), best = sheet.rows.end();
  const SheetRow* firstUsed = nullptr;
  int most = 0;
  for (auto row = sheet.rows.begin(); row != sheet.rows.end(); ++row) {
    if (firstUsed == nullptr && !blank(*row)) firstUsed = &*row;
    int named = namedColumns(*row);
    if (named > most) {
      most = named;
      best = row;
    }
    if (named == 4) {
      header = row;
      break;
    }
  }
  std::optional<Columns> columns;
  auto rows = sheet.rows.begin();
  if (header != sheet.rows.end()) {
    result.headerRow = header->row;
    if (flawed(header->row)) messages.add(header->row, "text after the closing quote of a field");
    columns.emplace(*header, messages);
    rows = header + 1;
  } else if (source.textExport || best == sheet.rows.end()) {
    if (firstUsed == nullptr && !source.textExport) {
      if (source.flaws == nullptr || source.flaws->unclosedQuoteRow == 0) {
        messages.add(1, source.csv ? "no header line" : "no header row: the sheet is empty");
      }
      unclosed();
      return;
    }
    if (!source.textExport && !likeTextExport(*firstUsed)) {
      messages.add(firstUsed->row,
                   "no header: no row names the columns number, name, gender and score "
                   "(\xE5\xAD\xA6\xE5\x8F\xB7, \xE5\xA7\x93\xE5\x90\x8D, "
                   "\xE6\x80\xA7\xE5\x88\xAB, \xE6\x88\x90\xE7\xBB\xA9); add a row of them "
                   "above the first record");
      unclosed();
      return;
    }
    // The text export's lines, as written or saved again by a spreadsheet.
    result.header = false;
    columns.emplace();
  } else {
    if (flawed(best->row)) messages.add(best->row, "text after the closing quote of a field");
    Columns named(*best, messages);
    unclosed();
    return;
  }
  if (result.problems != 0) {
    unclosed();
    return;
  }

  // The row each student number was first seen on. The dialog takes a
  // number twice, so import does too, but says so: a search finds only the
  // first record of a number.
  std::map<std::string, size_t, std::less<>> numbers;
  std::string_view where = source.csv ? "line " : "row ";
  int32_t serial = 0;
  for (; rows != sheet.rows.end(); ++rows) {
    const SheetRow& row = *rows;
    if (blank(row)) continue;  // a spreadsheet's empty row
    ++serial;
    std::vector<std::string> wrong;
    if (flawed(row.row)) {
      wrong.push_back("text after the closing quote of a field");
    } else if (source.csv ? row.cells.size() != columns->count()
                          : usedWidth(row) > columns->count()) {
      wrong.push_back(wrongLength(row, *columns));
    } else if (std::optional<Data> record =
                   readRecord(row, *columns, source.csv && result.header, serial, text, wrong)) {
      result.records.push_back(*record);
      std::string_view number = fieldText(record->sStuNum);
      auto [first, added] = numbers.emplace(number, row.row);
      if (!added && !number.empty()) {
        messages.add(row.row,
                     "student number " +
                         quoted(cellText(row, columns->position(RosterColumn::Number))) +
                         " is also on " + std::string(where) + std::to_string(first->second) +
                         "; both are written, and a search finds the first",
                     RosterMessage::Kind::Warning);
      }
    }
    for (std::string& message : wrong) messages.add(row.row, std::move(message));
  }
  unclosed();
}

// The rows of a CSV text by the lines they take, to name the row a line is
// in: a line inside a quoted field is in the row that field began on, and
// an empty line is a row of its own.
class RowsOfLines {
 public:
  RowsOfLines(std::string_view csv, char separator, bool quotes) {
    CsvReader reader(csv, separator, quotes);
    for (CsvRow row; reader.next(row);) {
      size_t lines = 1;
      for (const std::string& field : row.fields) {
        for (size_t i = 0; i < field.size(); ++i) {
          bool crlf = field[i] == '\r' && i + 1 < field.size() && field[i + 1] == '\n';
          if ((field[i] == '\r' && !crlf) || field[i] == '\n') ++lines;
        }
      }
      spans_.push_back({row.line, row.line + lines - 1, row.row});
    }
  }
  size_t rowOf(size_t line) const {
    auto after = std::upper_bound(spans_.begin(), spans_.end(), line,
                                  [](size_t l, const Span& span) { return l < span.first; });
    if (after == spans_.begin()) return line;
    const Span& span = *std::prev(after);
    return line <= span.last ? span.row : span.row + (line - span.last);
  }

 private:
  struct Span {
    size_t first, last, row;
  };
  std::vector<Span> spans_;
};

}  // namespace

std::string shortShownText(std::string_view text, size_t maxCharacters) {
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
  return shownText(valid);
}

RosterImport readRoster(std::string_view bytes, const GbkUtf8& text) {
  RosterImport result;
  Messages messages(result);
  SheetText decoded = decodeSheet(bytes, text);
  result.encoding = decoded.encoding;
  std::string_view csv = decoded.utf8;
  result.separator = csvSeparator(csv);
  // The text export: tab-separated lines without a header, each beginning
  // with its serial, and quotes as any other character; unless a
  // spreadsheet saved it again with its text in quotes (its gender, say).
  std::string_view firstLine = csv.substr(0, csv.find_first_of("\r\n"));
  bool textExport = result.separator == '\t' &&
                    rosterSerial(firstLine.substr(0, firstLine.find('\t'))).has_value();
  bool quotes = true;
  if (textExport) {
    CsvReader plain(firstLine, '\t', false);
    CsvRow first;
    quotes = plain.next(first) && first.fields.size() > 3 && first.fields[3].starts_with('"');
  }

  bool marked = bytes.starts_with(kUtf8ByteOrderMark);
  if (!decoded.badLines.empty() || decoded.ambiguous) {
    RowsOfLines rows(csv, result.separator, quotes);
    auto rowOf = [&](size_t line) { return rows.rowOf(line); };
    for (const SheetText::BadLine& line : decoded.badLines) {
      messages.add(rowOf(line.line), badLine(line, decoded.encoding, marked));
    }
    if (decoded.ambiguous) {
      result.ambiguous = true;
      messages.add(rowOf(decoded.ambiguous->line),
                   "this line reads as UTF-8 " + quoted(decoded.ambiguous->asUtf8) +
                       " and as GBK " + quoted(decoded.ambiguous->asGbk) +
                       ", and nothing tells which is right: save the sheet as CSV UTF-8");
    }
    result.separator = 0;
    return result;
  }
  CsvSheet sheet = readCsvSheet(csv, result.separator, quotes);
  checkSheet(sheet.sheet, {true, textExport && !quotes, &sheet}, text, result);
  return result;
}

RosterImport readRoster(const Sheet& sheet, const GbkUtf8& text) {
  RosterImport result;
  result.sheetName = sheet.name;
  checkSheet(sheet, {}, text, result);
  return result;
}

std::string rosterForm(const RosterImport& roster) {
  std::string form;
  if (!roster.sheetName.empty()) {
    form = "sheet " + quoted(roster.sheetName);
  } else {
    form = "read as " +
           std::string(roster.ambiguous ? "UTF-8 or GBK" : sheetEncodingName(roster.encoding));
    if (roster.separator == 0) return form;
    form += roster.separator == ','   ? ", separated by commas"
            : roster.separator == ';' ? ", separated by semicolons"
                                      : ", separated by tabs";
  }
  if (!roster.header) {
    form += ", without a header";
  } else if (roster.headerRow > 1) {
    form += ", the header on row " + std::to_string(roster.headerRow);
  }
  return form;
}

}  // namespace mis
