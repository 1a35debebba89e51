/*
 * Turns CSV text into records, collecting problems with their lines rather than stopping at the
 * first bad row. readRoster turns away text that starts with a UTF-16 mark, builds Columns from
 * the header row, and examines the rows only if the header had no problem. A row is checked for
 * its length, then field by field through the positions held in Columns, and becomes a record only
 * when nothing in it was wrong. Cell text repeated in a message passes through shownText first.
 */
#include "dialogs/roster.h"

#include <optional>

#include "records/csv.h"
#include "records/roster.h"

namespace mis {

namespace {

std::string quoted(std::string_view text) { return "'" + shownText(text) + "'"; }

// A row of commas alone is blank, but one space in a field is enough to make the row count.
bool blank(const CsvRow& row) {
  for (const std::string& field : row.fields) {
    if (!field.empty()) return false;
  }
  return true;
}

// The header: which field holds which column.
class Columns {
 public:
  // Reads the header row; its problems go to `problems`.
  Columns(const CsvRow& header, std::vector<RosterProblem>& problems) : names_(header.fields) {
    auto problem = [&](std::string text) { problems.push_back({header.line, std::move(text)}); };
    if (header.textAfterQuote) problem("text after the closing quote of a field");
    for (size_t i = 0; i < header.fields.size(); ++i) {
      const std::string& name = header.fields[i];
      std::optional<RosterColumn> column = rosterColumn(name);
      if (!column) {
        // True for an empty name as well as for spaces and tabs. There is nothing to quote then,
        // so the message gives the column's place, counted from 1.
        if (name.find_first_not_of(" \t") == std::string::npos) {
          problem("column " + std::to_string(i + 1) + " has no name");
        } else {
          problem("unknown column " + quoted(name) +
                  " (the columns are serial, number, name, gender and score)");
        }
      } else if (position_[static_cast<int>(*column)]) {
        problem("column " + quoted(name) + " is named twice");
      } else {
        position_[static_cast<int>(*column)] = i;
      }
    }
    // Serial is left out because it is optional: readRoster numbers the rows itself when the
    // column is absent.
    for (RosterColumn needed :
         {RosterColumn::Number, RosterColumn::Name, RosterColumn::Gender, RosterColumn::Score}) {
      if (!has(needed)) problem("no '" + std::string(rosterColumnName(needed)) + "' column");
    }
  }

  size_t count() const { return names_.size(); }
  bool has(RosterColumn column) const { return position_[static_cast<int>(column)].has_value(); }
  // Neither the position nor the index is checked here, so the column must be present and the row
  // must have count() fields. readRoster compares the lengths first and asks has() for the serial;
  // the header check has settled the other columns.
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
  // A problem is added to the caller's list and nullopt returned, so the caller can go on to the
  // next field and report all the faults of a row together.
  RosterText checked = rosterText(field, width, text);
  switch (checked.problem) {
    case RosterText::Problem::None:
      return std::move(checked.gbk);
    case RosterText::Problem::NotUtf8:
      problems.push_back(what + " is not UTF-8 text (save the sheet as CSV UTF-8)");
      break;
    case RosterText::Problem::NotGbk:
      problems.push_back(what + " " + quoted(field) + " has a character that GBK cannot hold");
      break;
    case RosterText::Problem::ZeroByte:
      problems.push_back(what + " has a zero byte");
      break;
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
    std::string names;
    // With five columns ending in gender and score, a row of three fields starts at i = 3 and
    // gives "missing columns 'gender' and 'score'"; the last name is joined with "and", those
    // before it with commas.
    for (size_t i = have; i < columns.count(); ++i) {
      if (!names.empty()) names += i + 1 == columns.count() ? " and " : ", ";
      names += quoted(columns.name(i));
    }
    return (columns.count() - have == 1 ? "missing column " : "missing columns ") + names;
  }
  if (have == columns.count() + 1) {
    return "extra field " + quoted(row.fields.back()) + " after the last column";
  }
  // The caller comes here only when the lengths differ, so at least two fields are left over at
  // this point.
  return std::to_string(have - columns.count()) + " extra fields after the last column";
}

}  // namespace

std::string shownText(std::string_view text, size_t maxCharacters) {
  std::string shown;
  size_t characters = 0;
  while (!text.empty()) {
    // Tested only while text remains, so with the default limit 32 characters are shown whole and
    // a 33rd brings the dots.
    if (characters == maxCharacters) return shown + "...";
    size_t length = utf8CharLength(text);
    auto first = static_cast<unsigned char>(text[0]);
    // Besides the ASCII controls, this catches the two-byte UTF-8 forms C2 80 to C2 9F, which
    // stand for the controls U+0080 to U+009F. Such a pair becomes a single "?".
    bool control = first < 0x20 || first == 0x7F ||
                   (first == 0xC2 && length == 2 && static_cast<unsigned char>(text[1]) < 0xA0);
    if (length == 0 || control) {
      shown.push_back('?');
      // A zero length must still move on by one byte, or the loop would never end; reading resumes
      // at the byte after it.
      length = length == 0 ? 1 : length;
    } else {
      shown.append(text.substr(0, length));
    }
    text.remove_prefix(length);
    ++characters;
  }
  return shown;
}

RosterImport readRoster(std::string_view csv, const GbkUtf8& text) {
  RosterImport result;
  auto& problems = result.problems;
  if (csv.starts_with("\xFF\xFE") || csv.starts_with("\xFE\xFF")) {
    problems.push_back({1, "UTF-16 text; save the sheet as CSV UTF-8"});
    return result;
  }
  CsvReader reader(csv);
  CsvRow row;
  auto unclosed = [&] {
    if (reader.unclosedQuoteLine() != 0) {
      problems.push_back({reader.unclosedQuoteLine(), "a quoted field is never closed"});
    }
  };
  if (!reader.next(row)) {
    // No first row means either that there is no header or that a quote was left open in it; only
    // the one that applies is reported.
    if (reader.unclosedQuoteLine() == 0) problems.push_back({1, "no header line"});
    unclosed();
    return result;
  }
  Columns columns(row, problems);
  if (!problems.empty()) {
    // The rows are read without being examined, just to bring the reader to the end, so that a
    // quote left open further down is reported along with the header's problems.
    while (reader.next(row)) {
    }
    unclosed();
    return result;
  }

  int32_t serial = 0;
  while (reader.next(row)) {
    if (blank(row)) continue;  // a spreadsheet's empty row
    // Counts faulty rows too, but not blank ones: a good row, a blank one and another good row get
    // 1 and 2.
    ++serial;
    std::vector<std::string> wrong;
    // A row with broken quoting or the wrong length gets this one message, as its fields cannot be
    // matched to the columns with certainty.
    if (row.textAfterQuote) {
      wrong.push_back("text after the closing quote of a field");
    } else if (row.fields.size() != columns.count()) {
      wrong.push_back(wrongLength(row, columns));
    } else {
      Data record{};
      // The row count is the default; a serial column, where there is one, replaces it below.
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
          textField(columns.field(row, RosterColumn::Number), RosterColumn::Number, kStuNumLength,
                    text, wrong);
      if (number) setField(record.sStuNum, *number);
      std::optional<std::string> name = textField(columns.field(row, RosterColumn::Name),
                                                  RosterColumn::Name, kStuNameLength, text, wrong);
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
        wrong.push_back("score " + quoted(scoreField) + " is not an integer from -32768 to 32767");
      }
      // `wrong` belongs to this row alone, so good rows are still added after bad ones, and the
      // caller must look at `problems` before using the records.
      if (wrong.empty()) result.records.push_back(record);
    }
    for (std::string& message : wrong) problems.push_back({row.line, std::move(message)});
  }
  // Asked after the last row, so this problem comes at the end of the list even when its line is
  // an earlier one.
  unclosed();
  return result;
}

}  // namespace mis
