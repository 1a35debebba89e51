// Each part is parsed by a handler of its own as it inflates; only the sheet's
// cells, the shared strings and one format per style are kept.
#include "records/xlsx_reader.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace mis {
namespace {

using Status = WorkbookResult::Status;

// The one part found by a fixed name, the same that readWorkbook tests for. The worksheet's part
// is found through the relationships.
constexpr std::string_view kWorkbookPart = "xl/workbook.xml";
constexpr std::string_view kWorkbookRelationships = "xl/_rels/workbook.xml.rels";

// Relationship types are compared by their end alone, since the address before it differs between
// the variants of OOXML. The size test keeps the subtraction from wrapping when `text` is the
// shorter.
bool endsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

std::optional<size_t> parseCount(std::string_view text) {
  // Eighteen digits stay below 10^18, which a 64-bit size_t holds, so the loop needs no overflow
  // check.
  if (text.empty() || text.size() > 18) return std::nullopt;
  size_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<size_t>(c - '0');
  }
  return value;
}

// A relationship's target, relative to the folder of xl/workbook.xml unless
// it begins with "/", as a zip entry's name.
std::string partName(std::string_view target) {
  // "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml", and so does
  // "/xl/worksheets/sheet1.xml", as the empty piece before its first slash is dropped. "../a.xml"
  // takes "xl" off again and gives "a.xml".
  std::vector<std::string_view> parts;
  if (target.empty() || target[0] != '/') parts.push_back("xl");
  while (!target.empty()) {
    size_t slash = target.find('/');
    std::string_view part = target.substr(0, slash);
    target = slash == std::string_view::npos ? std::string_view() : target.substr(slash + 1);
    if (part == "..") {
      // A ".." at the top of the archive is ignored, so the name cannot climb out of it.
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
  }
  std::string name;
  for (std::string_view part : parts) {
    if (!name.empty()) name += '/';
    name += part;
  }
  return name;
}

// Three bytes are enough: the caller reads four hex digits, so `code` is at most FFFF, and it
// keeps surrogates away.
void appendCodePoint(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// OOXML writes characters that XML cannot hold as _xHHHH_ (and an
// underscore that would look like one as _x005F_).
std::string unescaped(std::string text) {
  if (text.find("_x") == std::string::npos) return text;
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // An escape is seven characters long, so the size test also makes text[i + 6] valid.
    // "_x005F_x000D_" comes out as the literal "_x000D_": the first escape gives "_", and the scan
    // goes on at "x000D_", which no longer begins like an escape.
    if (text.compare(i, 2, "_x") == 0 && i + 7 <= text.size() && text[i + 6] == '_') {
      uint32_t code = 0;
      bool hex = true;
      for (size_t k = i + 2; k < i + 6; ++k) {
        char c = text[k];
        int digit = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                           : -1;
        if (digit < 0) hex = false;
        code = code * 16 + static_cast<uint32_t>(digit < 0 ? 0 : digit);
      }
      // Half of a surrogate pair has no valid UTF-8 form, so such an escape stays in the text as
      // written.
      if (hex && (code < 0xD800 || code > 0xDFFF)) {
        appendCodePoint(out, code);
        // Six here and one from the loop's own step pass all seven characters.
        i += 6;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// --- xl/workbook.xml --------------------------------------------------------

struct SheetEntry {
  std::string name;
  // The sheet's relationship id, the key into RelationshipsHandler::byId; not its sheetId.
  std::string relationship;
};

class WorkbookHandler : public XmlHandler {
 public:
  std::vector<SheetEntry> sheets;
  // Decides the day that date serials count from; readXlsx passes it on to SheetHandler.
  bool date1904 = false;

  bool start(XmlName name, const XmlAttributes& attributes) override {
    if (name.local == "sheet") {
      sheets.push_back({std::string(attributes.get("name").value_or("")),
                        std::string(attributes.get("id").value_or(""))});
    } else if (name.local == "workbookPr") {
      auto value = attributes.get("date1904");
      date1904 = value && (*value == "1" || *value == "true");
    }
    return true;
  }
  bool end(XmlName) override { return true; }
  bool text(std::string_view) override { return true; }
};

// --- xl/_rels/workbook.xml.rels ---------------------------------------------

struct Relationship {
  std::string type;
  std::string part;
};

class RelationshipsHandler : public XmlHandler {
 public:
  std::map<std::string, Relationship, std::less<>> byId;

  bool start(XmlName name, const XmlAttributes& attributes) override {
    // An external target is no entry of the zip. A sheet that refers to one is then not found in
    // `byId`, and readXlsx passes over it.
    if (name.local != "Relationship" || attributes.get("TargetMode") == "External") return true;
    byId[std::string(attributes.get("Id").value_or(""))] = {
        std::string(attributes.get("Type").value_or("")),
        partName(attributes.get("Target").value_or(""))};
    return true;
  }
  bool end(XmlName) override { return true; }
  bool text(std::string_view) override { return true; }
};

// --- xl/styles.xml ----------------------------------------------------------

struct NumberFormat {
  enum class Kind { Plain, Padded, Date } kind = Kind::Plain;
  // How many digits a Padded format asks for, 7 for "0000000"; 0 for the other kinds.
  int zeros = 0;
};

// A format code's first section: only zeros ("0000000") pads; a day,
// month, year, hour or second outside quotes, escapes and [colours] is a
// date or time.
NumberFormat formatOf(std::string_view code) {
  // Sections are divided by ";" and the first is the one for positive numbers: of "0000000;@" only
  // "0000000" is looked at.
  code = code.substr(0, code.find(';'));
  // A locale or colour first ("[$-804]0000000") changes nothing in the digits.
  std::string_view digits = code;
  while (!digits.empty() && digits[0] == '[' && digits.find(']') != std::string_view::npos) {
    digits.remove_prefix(digits.find(']') + 1);
  }
  // A single "0" is the ordinary whole-number format and pads nothing, so it takes two zeros or
  // more. "0.00" fails the test through its point and ends up Plain.
  if (digits.size() > 1 && digits.find_first_not_of('0') == std::string_view::npos) {
    return {NumberFormat::Kind::Padded, static_cast<int>(digits.size())};
  }
  for (size_t i = 0; i < code.size(); ++i) {
    char c = code[i];
    if (c == '"') {
      size_t close = code.find('"', i + 1);
      // A quote that is not closed ends the search, and the format counts as Plain.
      if (close == std::string_view::npos) break;
      i = close;
    } else if (c == '\\' || c == '_' || c == '*') {
      // The character after a backslash is literal, after "_" it gives a width and after "*" a
      // filler. None of them is a date letter, so "0\d" stays Plain.
      ++i;
    } else if (c == '[') {
      size_t close = code.find(']', i + 1);
      if (close == std::string_view::npos) break;
      std::string_view inside = code.substr(i + 1, close - i - 1);
      // [h], [mm], [ss]: elapsed time; anything else is a colour or a locale.
      if (!inside.empty() && inside.find_first_not_of("hHmMsS") == std::string_view::npos) {
        return {NumberFormat::Kind::Date, 0};
      }
      // Skipped whole, so that the "d" of [Red] is not taken for a day.
      i = close;
    } else if (std::string_view("dDmMyYhHsS").find(c) != std::string_view::npos) {
      return {NumberFormat::Kind::Date, 0};
    }
  }
  return {};
}

// The built-in formats that are dates or times: 14-22 and 45-47, and in
// East Asian versions of Excel 27-36 and 50-58 too.
bool builtInDate(size_t id) {
  return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
         (id >= 50 && id <= 58);
}

// Makes one format for each <xf> of <cellXfs>, in order, because a cell's `s` attribute is an
// index into that list. The <xf> elements of other lists, such as <cellStyleXfs>, must stay out or
// the indexes would shift.
class StylesHandler : public XmlHandler {
 public:
  explicit StylesHandler(WorkbookBudget& budget) : budget_(budget) {}
  std::vector<NumberFormat> formats;  // one for each cell style, by its index
  bool tooLarge = false;

  bool start(XmlName name, const XmlAttributes& attributes) override {
    if (name.local == "numFmts") {
      inFormats_ = true;
    } else if (name.local == "numFmt" && inFormats_) {
      auto id = parseCount(attributes.get("numFmtId").value_or(""));
      if (id) codes_[*id] = std::string(attributes.get("formatCode").value_or(""));
    } else if (name.local == "cellXfs") {
      inCellStyles_ = true;
    } else if (name.local == "xf" && inCellStyles_) {
      size_t id = parseCount(attributes.get("numFmtId").value_or("0")).value_or(0);
      // A code given in the part wins over the built-in meaning of its id. This relies on
      // <numFmts> standing before <cellXfs>, as the schema orders them. An id without a code, such
      // as 14, is judged by builtInDate.
      if (auto code = codes_.find(id); code != codes_.end()) {
        formats.push_back(formatOf(code->second));
      } else {
        formats.push_back(builtInDate(id) ? NumberFormat{NumberFormat::Kind::Date, 0}
                                          : NumberFormat{});
      }
      // A style costs a few bytes here; a hostile part could hold millions.
      if (!budget_.spend(sizeof(NumberFormat))) {
        // Returning false stops the parse; the flag lets readXlsx tell a spent budget from XML
        // that cannot be read.
        tooLarge = true;
        return false;
      }
    }
    return true;
  }
  bool end(XmlName name) override {
    if (name.local == "cellXfs") inCellStyles_ = false;
    if (name.local == "numFmts") inFormats_ = false;
    return true;
  }
  bool text(std::string_view) override { return true; }

 private:
  WorkbookBudget& budget_;
  std::map<size_t, std::string> codes_;
  bool inFormats_ = false;  // not the formats of conditional formatting (<dxfs>)
  bool inCellStyles_ = false;
};

// --- xl/sharedStrings.xml ---------------------------------------------------

// The text of <t> elements, rich text runs joined, phonetic runs (<rPh>) left out.
class RunText {
 public:
  void start(std::string_view local) {
    if (local == "rPh") ++phonetic_;
    // Only a <t> outside every <rPh> counts, so the reading aid printed above East Asian
    // characters does not end up in a name.
    if (local == "t" && phonetic_ == 0) inText_ = true;
  }
  void end(std::string_view local) {
    if (local == "rPh" && phonetic_ > 0) --phonetic_;
    if (local == "t") inText_ = false;
  }
  void text(std::string_view text) {
    if (inText_) text_ += text;
  }
  std::string take() {
    // Escapes are resolved only when all pieces are joined, since one could be divided between two
    // calls of text().
    std::string text = unescaped(std::exchange(text_, {}));
    clear();
    return text;
  }
  void clear() {
    text_.clear();
    inText_ = false;
    phonetic_ = 0;
  }

 private:
  std::string text_;
  bool inText_ = false;
  int phonetic_ = 0;
};

class SharedStringsHandler : public XmlHandler {
 public:
  explicit SharedStringsHandler(WorkbookBudget& budget) : budget_(budget) {}
  std::vector<std::string> strings;
  bool tooLarge = false;

  bool start(XmlName name, const XmlAttributes&) override {
    if (name.local == "si") inString_ = true;
    if (inString_) run_.start(name.local);
    return true;
  }
  bool end(XmlName name) override {
    if (!inString_) return true;
    run_.end(name.local);
    if (name.local == "si") {
      inString_ = false;
      std::string text = run_.take();
      // The budget is charged before the string is stored, for the string object as well as its
      // bytes, so that millions of empty strings count too.
      if (!budget_.spend(sizeof(std::string) + text.size())) {
        tooLarge = true;
        return false;
      }
      // An empty string is stored as well: cells name strings by position, and leaving one out
      // would shift all that follow.
      strings.push_back(std::move(text));
    }
    return true;
  }
  bool text(std::string_view text) override {
    if (inString_) run_.text(text);
    return true;
  }

 private:
  WorkbookBudget& budget_;
  RunText run_;
  bool inString_ = false;
};

// --- the worksheet ------------------------------------------------------------

// Days since 1970-01-01 as a date (H. Hinnant's civil_from_days).
std::string dateText(int64_t days) {
  // Moves day 0 to 1 March of year 0, so that a leap day is the last day of its year. Day 0
  // (1970-01-01) becomes 719468: era 4, day 135080 of it, year 369, day 306 of that year.
  days += 719468;
  // An era is 400 years or 146097 days. Subtracting 146096 first makes the division round down for
  // days before the first era, where C++ would round toward zero.
  int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  int64_t dayOfEra = days - era * 146097;
  int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // Months counted from March as 0, using that five months from March on have 153 days. Day 306
  // gives (1530 + 2) / 153 = 10, which is January, and the next line makes its day 1.
  int64_t shifted = (5 * dayOfYear + 2) / 153;
  int64_t day = dayOfYear - (153 * shifted + 2) / 5 + 1;
  int64_t month = shifted < 10 ? shifted + 3 : shifted - 9;
  // January and February belong to the year that began the March before, so they need one more:
  // 369 + 1600 + 1 = 1970.
  int64_t year = yearOfEra + era * 400 + (month <= 2);
  char text[80];
  std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld", static_cast<long long>(year),
                static_cast<long long>(month), static_cast<long long>(day));
  return text;
}

// A date serial as the ISO date (and time) it stands for, for messages.
std::string serialText(double serial, bool date1904) {
  // Written as a negation so that NaN is caught too. What passes is small enough for the cast to
  // int64_t below; anything else is shown as a plain number.
  if (!(serial >= 0 && serial < 3e6)) return numberText(serial);
  double whole = std::floor(serial);
  // Serial 1 is 1900-01-01 and 60 the 29 February that 1900 never had; 1904
  // dates count from 1904-01-01.
  int64_t days = static_cast<int64_t>(whole);
  std::string text;
  if (date1904) {
    // 24107 days lie between 1904-01-01 and 1970-01-01, so serial 0 is the first of these dates.
    text = dateText(days - 24107);
  } else if (days == 60) {
    text = "1900-02-29";
  } else {
    // Serials after the day that never was are one too high, hence the two offsets: 59 gives
    // 1900-02-28 and 61 gives 1900-03-01. Serial 45292 becomes day 19723, which is 2024-01-01.
    text = dateText(days - (days < 60 ? 25568 : 25569));
  }
  // The fraction is the part of the day gone by, rounded to a second: 0.5 gives 43200 and "
  // 12:00:00". A whole serial shows no time.
  auto seconds = static_cast<long>(std::lround((serial - whole) * 86400));
  if (seconds > 0 && seconds < 86400) {
    char time[40];
    std::snprintf(time, sizeof time, " %02ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    text += time;
  }
  return text;
}

// Gathers a cell over several callbacks: startCell notes its place, type and style, text()
// collects its content, and endCell converts it and hands it to the builder. The shared strings
// and formats are held by reference, so they must be complete before the parse and outlive this
// handler.
class SheetHandler : public XmlHandler {
 public:
  SheetHandler(Sheet& sheet, WorkbookBudget& budget, const std::vector<std::string>& strings,
               const std::vector<NumberFormat>& formats, bool date1904)
      : builder_(sheet, budget), strings_(strings), formats_(formats), date1904_(date1904) {}

  // Why the parse stopped: a refusal's status and line.
  std::optional<std::pair<Status, std::string>> problem;

  bool start(XmlName name, const XmlAttributes& attributes) override {
    std::string_view local = name.local;
    if (local == "sheetData") {
      // Cells count only inside <sheetData>; everything before and after it in the part is passed
      // over.
      inData_ = true;
    } else if (!inData_) {
      return true;
    } else if (local == "row") {
      return startRow(attributes);
    } else if (local == "c") {
      return startCell(attributes);
    } else if (inCell_) {
      // The formula in <f> sets neither flag, so of a formula cell only the saved result in <v> is
      // read.
      if (local == "v") inValue_ = true;
      if (local == "is") inInline_ = true;
      if (inInline_) inline_.start(local);
    }
    return true;
  }

  bool end(XmlName name) override {
    std::string_view local = name.local;
    if (local == "sheetData") {
      inData_ = false;
    } else if (inCell_) {
      if (local == "c") return endCell();
      if (local == "v") inValue_ = false;
      if (inInline_) inline_.end(local);
      if (local == "is") inInline_ = false;
    }
    return true;
  }

  bool text(std::string_view text) override {
    // Appended rather than assigned, since the text of one element may arrive in several pieces.
    if (inValue_) value_ += text;
    if (inInline_) inline_.text(text);
    return true;
  }

 private:
  bool fail(Status status, std::string line) {
    // Returning false stops the parse, and `problem` keeps the reason until readXlsx turns it into
    // a refusal.
    problem.emplace(status, std::move(line));
    return false;
  }

  bool startRow(const XmlAttributes& attributes) {
    // A row without a number follows the one before it: after row 5 comes row 6.
    size_t row = row_ + 1;
    if (auto r = attributes.get("r")) {
      auto number = parseCount(*r);
      if (!number || *number == 0)
        return fail(Status::Damaged,
                    "a damaged workbook: a row numbered '" + std::string(*r).substr(0, 20) + "'");
      row = *number;
    }
    if (row > kWorkbookRows) {
      return fail(Status::Damaged,
                  "a damaged workbook: a row beyond row " + std::to_string(kWorkbookRows));
    }
    // Row numbers must rise, so a repeated row is refused too. Gaps are fine.
    if (row <= row_) {
      return fail(Status::Damaged, "a damaged workbook: row " + std::to_string(row) +
                                       " comes after row " + std::to_string(row_));
    }
    row_ = row;
    column_ = 0;
    return true;
  }

  bool startCell(const XmlAttributes& attributes) {
    size_t column = column_ + 1;
    if (auto r = attributes.get("r")) {
      column = 0;
      size_t letters = 0;
      for (char c : *r) {
        if (c < 'A' || c > 'Z') break;
        ++letters;
        // Letters are digits in base 26 with A as 1: "AB12" gives 1, then 1 * 26 + 2 = 28, and
        // "XFD" gives 16384, the last column. The row number after the letters is not read.
        column = column * 26 + static_cast<size_t>(c - 'A' + 1);
        // Leaving as soon as the limit is passed keeps a long run of letters from overflowing; the
        // test after the loop then refuses the cell.
        if (column > kWorkbookColumns) break;
      }
      if (letters == 0) {
        return fail(Status::Damaged, "a damaged workbook: a cell in row " + std::to_string(row_) +
                                         " names no column");
      }
    }
    if (column > kWorkbookColumns) {
      return fail(Status::Damaged, "a damaged workbook: a cell in row " + std::to_string(row_) +
                                       " lies beyond column " + columnName(kWorkbookColumns));
    }
    // Columns must rise within a row, and a cell needs a row around it: `row_` is 0 until the
    // first one.
    if (column <= column_ || row_ == 0) {
      return fail(Status::Damaged,
                  "a damaged workbook: cell " + cellName(row_, column) + " is out of order");
    }
    column_ = column;
    inCell_ = true;
    type_ = std::string(attributes.get("t").value_or("n"));
    // A missing or unreadable style counts as style 0, as a missing type above counts as "n", a
    // number.
    style_ = parseCount(attributes.get("s").value_or("0")).value_or(0);
    // endCell may have moved the text out of `value_`; clearing gives the string a known content
    // again.
    value_.clear();
    inline_.clear();  // what an earlier cell that was no inline string held in <is>
    return true;
  }

  // Turns what was collected into a SheetCell by its type. The three text types are tested first;
  // for the others an empty value means there is nothing to convert.
  bool endCell() {
    inCell_ = inValue_ = inInline_ = false;
    SheetCell cell;
    if (type_ == "s") {
      if (!value_.empty()) {
        auto index = parseCount(value_);
        // Shared strings are counted from 0, so with three of them "2" is the last and "3" is
        // refused.
        if (!index || *index >= strings_.size()) {
          return fail(Status::Damaged, "a damaged workbook: cell " + cellName(row_, column_) +
                                           " names shared string " + value_.substr(0, 20) +
                                           ", of " + std::to_string(strings_.size()));
        }
        cell.text = strings_[*index];
        cell.kind = SheetCell::Kind::Text;
      }
    } else if (type_ == "inlineStr") {
      cell.text = inline_.take();
      cell.kind = SheetCell::Kind::Text;
    } else if (type_ == "str") {
      cell.text = unescaped(std::move(value_));
      cell.kind = SheetCell::Kind::Text;
    } else if (value_.empty()) {
      // A cell with a style but no value.
    } else if (type_ == "b") {
      cell.kind = SheetCell::Kind::Boolean;
      cell.text = value_ == "0" ? "FALSE" : "TRUE";
    } else if (type_ == "e") {
      cell.kind = SheetCell::Kind::Error;
      cell.text = value_;
    } else if (type_ == "d") {
      cell.kind = SheetCell::Kind::Date;
      cell.text = value_;
    } else {
      double number = 0;
      if (!parseNumber(value_, number)) {
        return fail(Status::Damaged,
                    "a damaged workbook: cell " + cellName(row_, column_) + " holds no number");
      }
      // A style beyond the list, or any style when the workbook has no styles part, gives the
      // Plain format.
      NumberFormat format = style_ < formats_.size() ? formats_[style_] : NumberFormat{};
      if (format.kind == NumberFormat::Kind::Date) {
        cell.kind = SheetCell::Kind::Date;
        cell.text = serialText(number, date1904_);
      } else {
        cell.kind = SheetCell::Kind::Number;
        cell.text = numberText(number, format.zeros);
      }
    }
    // Empty text is dropped here, so it never reaches the builder.
    if (cell.kind == SheetCell::Kind::Text && cell.text.empty()) return true;
    switch (builder_.add(row_, column_, std::move(cell))) {
      case SheetBuilder::Added::Yes:
        return true;
      case SheetBuilder::Added::OutOfOrder:
        return fail(Status::Damaged,
                    "a damaged workbook: cell " + cellName(row_, column_) + " is out of order");
      case SheetBuilder::Added::TooLarge:
        break;
    }
    // The line stays empty because readXlsx words this refusal itself, from the limits.
    return fail(Status::TooLarge, {});
  }

  SheetBuilder builder_;
  const std::vector<std::string>& strings_;
  const std::vector<NumberFormat>& formats_;
  bool date1904_;
  bool inData_ = false;
  bool inCell_ = false;
  bool inValue_ = false;
  bool inInline_ = false;
  // The last row and column begun, 0 before the first; startRow and startCell compare against them
  // to keep the order.
  size_t row_ = 0;
  size_t column_ = 0;
  size_t style_ = 0;
  std::string type_;
  std::string value_;
  RunText inline_;
};

bool parsed(const XmlResult& result) { return result.status == XmlResult::Status::Parsed; }

}  // namespace

// Goes from the workbook to its relationships, picks the sheet, and reads styles and shared
// strings before the sheet itself, whose cells refer to both by index.
WorkbookResult readXlsx(ZipArchive& zip, std::string_view sheetName, const WorkbookLimits& limits) {
  // One budget for styles, shared strings and cells together, so `sheetBytes` bounds their sum and
  // not each.
  WorkbookBudget budget(limits.sheetBytes);

  WorkbookHandler workbook;
  if (XmlResult result = parseXmlEntry(zip, kWorkbookPart, workbook, XmlNames::Local);
      !parsed(result)) {
    return partRefusal(result, kWorkbookPart, limits);
  }
  RelationshipsHandler relationships;
  if (XmlResult result = parseXmlEntry(zip, kWorkbookRelationships, relationships, XmlNames::Local);
      !parsed(result)) {
    return partRefusal(result, kWorkbookRelationships, limits);
  }

  // The worksheets, in the workbook's order; chart sheets hold no cells.
  std::vector<std::string> names;
  // Runs parallel to `names`: the index chosen by name also picks the part.
  std::vector<std::string> parts;
  for (const SheetEntry& sheet : workbook.sheets) {
    auto relationship = relationships.byId.find(sheet.relationship);
    if (relationship == relationships.byId.end() ||
        !endsWith(relationship->second.type, "/worksheet")) {
      continue;
    }
    names.push_back(sheet.name);
    parts.push_back(relationship->second.part);
  }
  size_t chosen = chooseSheet(names, sheetName);
  // The size of the list stands for "not found", which also covers a workbook without any
  // worksheet.
  if (chosen == names.size()) return noSuchSheet(sheetName, std::move(names));

  // The usual names, kept when no relationship says otherwise.
  std::string stringsPart = "xl/sharedStrings.xml";
  std::string stylesPart = "xl/styles.xml";
  for (const auto& [id, relationship] : relationships.byId) {
    if (endsWith(relationship.type, "/sharedStrings")) stringsPart = relationship.part;
    if (endsWith(relationship.type, "/styles")) stylesPart = relationship.part;
  }

  StylesHandler styles(budget);
  // Styles may be missing: every number is then Plain.
  if (XmlResult result = parseXmlEntry(zip, stylesPart, styles, XmlNames::Local);
      !parsed(result) && result.status != XmlResult::Status::Missing) {
    // Tested first, because a parse the handler stopped also counts as not parsed, and partRefusal
    // would be given the wrong cause.
    if (styles.tooLarge) return tooLarge(limits);
    return partRefusal(result, stylesPart, limits);
  }
  SharedStringsHandler strings(budget);
  // Shared strings may be missing too, as in a sheet of numbers only. A cell that names one all
  // the same is refused in endCell.
  if (XmlResult result = parseXmlEntry(zip, stringsPart, strings, XmlNames::Local);
      !parsed(result) && result.status != XmlResult::Status::Missing) {
    if (strings.tooLarge) return tooLarge(limits);
    return partRefusal(result, stringsPart, limits);
  }

  WorkbookResult read;
  read.sheet.name = names[chosen];
  SheetHandler sheet(read.sheet, budget, strings.strings, styles.formats, workbook.date1904);
  if (XmlResult result = parseXmlEntry(zip, parts[chosen], sheet, XmlNames::Local);
      !parsed(result)) {
    // Without a `problem` the handler did not stop the parse itself, so the cause lies in reading
    // the part.
    if (!sheet.problem) return partRefusal(result, parts[chosen], limits);
    if (sheet.problem->first == Status::TooLarge) return tooLarge(limits);
    return workbookRefusal(sheet.problem->first,
                           sheet.problem->second + " (" + parts[chosen] + ")");
  }
  return read;
}

}  // namespace mis
