// content.xml is parsed once as it inflates, and the parse ends with the
// table that is read. A repeat of empty rows or cells (LibreOffice writes the
// rest of the sheet so, a million rows of them) only moves the count on; a
// repeat of cells with something in them is held as many times, within the
// budget.
#include "records/ods_reader.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "records/sheet_builder.h"

namespace mis {
namespace {

using Status = WorkbookResult::Status;

// Turns one table of an OpenDocument sheet into rows of cells. readOds first looks at the mimetype
// and the manifest, then streams content.xml through a ContentHandler. That handler gathers a
// cell's attributes in start and its shown text in text, and makes the cell in end, where it goes
// to the SheetBuilder; a row's copies are made when the row ends. Positions come only from running
// counts of rows and columns, so gaps must be counted too. If no table has the wanted name, a
// second pass picks one by its index.
constexpr std::string_view kContentPart = "content.xml";
constexpr std::string_view kOffice = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
constexpr std::string_view kTable = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
constexpr std::string_view kText = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
constexpr std::string_view kCalcExtension =
    "urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0";
// No cell of a class list holds this much text; spaces written as a count
// (<text:s text:c="...">) could otherwise make a little XML into a lot.
constexpr size_t kCellText = size_t{1} << 20;

// A repeat count: 1 where there is none, at most `most`.
size_t repeatCount(std::optional<std::string_view> text, size_t most) {
  // The cap is applied at each digit, so a long number cannot overflow: with `most` 1048577,
  // "9999999" stops at 1048577 and stays there. "0", an empty text and anything with a non-digit
  // count as 1, so a cell or row is never lost.
  if (!text) return 1;
  size_t value = 0;
  for (char c : *text) {
    if (c < '0' || c > '9') return 1;
    value = std::min(value * 10 + static_cast<size_t>(c - '0'), most);
  }
  return std::max<size_t>(value, 1);
}

// "0012301" where the sheet shows `value` so: the digits of a whole number,
// padded with zeros.
bool padded(std::string_view shown, double value) {
  // "-007" with -7 passes: the sign is dropped for the digit test only. "0" is too short, "0.5"
  // has a point, and "08" shown for 7.6 fails the last comparison, so rounding in the display
  // never replaces the stored number.
  std::string_view digits = shown;
  if (!digits.empty() && digits[0] == '-') digits.remove_prefix(1);
  if (digits.size() < 2 || digits[0] != '0' ||
      digits.find_first_not_of("0123456789") != std::string_view::npos) {
    return false;
  }
  double read = 0;
  return parseNumber(shown, read) && read == value;
}

// The attributes of the open cell, kept because the end callback gets none and the cell can be
// made only once its text is known.
struct CellValue {
  std::string type;
  std::string extensionType;
  std::string value;
  std::string stringValue;
  // Tells an empty string-value from a missing one: the empty one still wins over the shown text.
  bool hasStringValue = false;
  std::string dateValue;
  std::string booleanValue;
};

// Elements are tracked by depth. The root has depth 1, so 0 in a depth field means that no such
// element is open. A callback returns false to end the parse, with either `done` or `problem`
// saying why.
class ContentHandler : public XmlHandler {
 public:
  // Reads the table of that index, or failing that (nullopt), of that name.
  ContentHandler(Sheet& sheet, WorkbookBudget& budget, std::optional<size_t> index,
                 std::string_view name)
      : sheet_(sheet), builder_(sheet, budget), budget_(budget), index_(index), name_(name) {}

  std::vector<std::string> names;  // the tables met so far
  bool found = false;
  bool done = false;  // the table was read whole
  std::optional<std::pair<Status, std::string>> problem;

  bool start(XmlName name, const XmlAttributes& attributes) override {
    // Counted inside skipped elements as well, or end could not recognise the tag that closes the
    // skipped one.
    ++depth_;
    if (skipDepth_ != 0) return true;
    if (!inTable_) {
      if (name.is(kTable, "table")) return startTable(attributes);
      return true;
    }
    if (name.is(kTable, "table") || name.is(kOffice, "annotation")) {
      skipDepth_ = depth_;  // a table in a cell, a comment: not what the sheet shows
    } else if (name.is(kTable, "table-row")) {
      rowRepeat_ = repeatCount(attributes.get(kTable, "number-rows-repeated"), kWorkbookRows);
      // Lets endRow see whether this row added anything to the sheet.
      rowStart_ = sheet_.rows.size();
      column_ = 0;
    } else if (name.is(kTable, "table-cell") || name.is(kTable, "covered-table-cell")) {
      startCell(name.local == "covered-table-cell", attributes);
    } else if (cellDepth_ != 0) {
      // Only a paragraph directly in the cell counts, not one deeper inside it. Each after the
      // first is put on a new line: "a" and "b" give "a\nb".
      if (name.is(kText, "p") && depth_ == cellDepth_ + 1) {
        if (paragraphs_++ > 0) appendShown("\n");
        paragraphDepth_ = depth_;
      } else if (paragraphDepth_ != 0) {
        if (name.is(kText, "s")) {
          // The cap is one above the limit, so an oversized count is refused by appendShown and
          // not quietly cut short.
          appendShown(" ", repeatCount(attributes.get(kText, "c"), kCellText + 1));
        } else if (name.is(kText, "tab")) {
          appendShown("\t");
        } else if (name.is(kText, "line-break")) {
          appendShown("\n");
        }
      }
    }
    return !problem;
  }

  bool end(XmlName name) override {
    // The depth start gave this same element.
    int depth = depth_--;
    if (skipDepth_ != 0) {
      if (depth == skipDepth_) skipDepth_ = 0;
      return true;
    }
    if (!inTable_) return true;
    if (depth == tableDepth_) {
      done = true;
      return false;  // the rest of the document is not needed
    }
    if (depth == paragraphDepth_) paragraphDepth_ = 0;
    if (depth == cellDepth_) return endCell();
    if (name.is(kTable, "table-row")) return endRow();
    return true;
  }

  bool text(std::string_view text) override {
    // Text between paragraphs, such as indentation, is dropped. The skip test is needed too, since
    // a comment inside a paragraph leaves paragraphDepth_ set.
    if (paragraphDepth_ != 0 && skipDepth_ == 0) appendShown(text);
    return !problem;
  }

 private:
  bool startTable(const XmlAttributes& attributes) {
    std::string tableName(attributes.get(kTable, "name").value_or(""));
    // Before the push below, names.size() is this table's own index. An index overrules the name,
    // and an empty name takes the first table.
    bool chosen = index_ ? *index_ == names.size() : name_.empty() || tableName == name_;
    // Names are charged to the budget, so a file of countless tables cannot grow the list without
    // bound.
    if (!budget_.spend(sizeof(std::string) + tableName.size())) return fail(Status::TooLarge, {});
    names.push_back(tableName);
    if (chosen) {
      found = inTable_ = true;
      tableDepth_ = depth_;
      sheet_.name = std::move(tableName);
    } else {
      skipDepth_ = depth_;
    }
    return true;
  }

  void startCell(bool covered, const XmlAttributes& attributes) {
    cellDepth_ = depth_;
    covered_ = covered;
    // Capped one past the last column, which endCell can still recognise as too wide.
    columnRepeat_ =
        repeatCount(attributes.get(kTable, "number-columns-repeated"), kWorkbookColumns + 1);
    shown_.clear();
    paragraphs_ = 0;
    value_ = CellValue{};
    if (covered) return;  // a merged cell's hidden part
    value_.type = attributes.get(kOffice, "value-type").value_or("");
    value_.extensionType = attributes.get(kCalcExtension, "value-type").value_or("");
    value_.value = attributes.get(kOffice, "value").value_or("");
    if (auto text = attributes.get(kOffice, "string-value")) {
      value_.stringValue = *text;
      value_.hasStringValue = true;
    }
    value_.dateValue = attributes.get(kOffice, "date-value")
                           .value_or(attributes.get(kOffice, "time-value").value_or(""));
    value_.booleanValue = attributes.get(kOffice, "boolean-value").value_or("");
  }

  // The text the cell shows, within kCellText.
  void appendShown(std::string_view text, size_t times = 1) {
    if (covered_) return;
    // With 1048570 bytes shown there is room for 6 more, so 7 spaces are refused before anything
    // is appended.
    if (text.size() * times > kCellText - std::min(shown_.size(), kCellText)) {
      fail(Status::TooLarge, {});
      return;
    }
    for (size_t i = 0; i < times; ++i) shown_ += text;
  }

  SheetCell cellOf() {
    SheetCell cell;
    if (covered_) return cell;
    const std::string& type = value_.type;
    // Tested first, so an error stays an error whatever office:value-type says.
    if (value_.extensionType == "error") {
      cell.kind = SheetCell::Kind::Error;
      cell.text = shown_;
    } else if (type == "float" || type == "percentage" || type == "currency") {
      double number = 0;
      if (parseNumber(value_.value, number)) {
        cell.kind = SheetCell::Kind::Number;
        // A student number shown as "0012301" keeps its zeros; 0.5 shown as "50%" becomes the text
        // of 0.5.
        cell.text = padded(shown_, number) ? shown_ : numberText(number);
      } else {
        cell.kind = SheetCell::Kind::Text;
        cell.text = shown_;
      }
    } else if (type == "date" || type == "time") {
      cell.kind = SheetCell::Kind::Date;
      cell.text = shown_.empty() ? value_.dateValue : shown_;
    } else if (type == "boolean") {
      cell.kind = SheetCell::Kind::Boolean;
      cell.text = !shown_.empty() ? shown_ : value_.booleanValue == "true" ? "TRUE" : "FALSE";
    } else if (type == "string" && value_.hasStringValue) {
      cell.kind = SheetCell::Kind::Text;
      cell.text = value_.stringValue;
    } else if (!shown_.empty()) {
      cell.kind = SheetCell::Kind::Text;
      cell.text = shown_;
    }
    // Makes endCell treat it as a gap that only moves the column on.
    if (cell.kind == SheetCell::Kind::Text && cell.text.empty()) cell.kind = SheetCell::Kind::Empty;
    return cell;
  }

  bool endCell() {
    cellDepth_ = paragraphDepth_ = 0;
    SheetCell cell = cellOf();
    size_t first = column_ + 1;
    // With column_ 2 and a repeat of 3, the cell fills columns 3 to 5 and column_ becomes 5.
    column_ = std::min(column_ + columnRepeat_, kWorkbookColumns + 1);
    // Must come before the limit check: empty cells may run past the last column, cells with
    // content may not.
    if (cell.kind == SheetCell::Kind::Empty) return true;
    if (rowAt() > kWorkbookRows || column_ > kWorkbookColumns) return fail(Status::TooLarge, {});
    for (size_t column = first; column <= column_; ++column) {
      SheetCell copy = column == column_ ? std::move(cell) : cell;
      if (builder_.add(rowAt(), column, std::move(copy)) != SheetBuilder::Added::Yes) {
        return fail(Status::TooLarge, {});
      }
    }
    return true;
  }

  bool endRow() {
    size_t row = rowAt();
    // A row with something in it, repeated: copies of it below.
    if (sheet_.rows.size() > rowStart_) {
      if (row + rowRepeat_ - 1 > kWorkbookRows) return fail(Status::TooLarge, {});
      // The price of one copy, paid before each is made, so a huge repeat stops at the budget and
      // not after the memory is taken.
      uint64_t cost = sizeof(SheetRow);
      for (const SheetCell& cell : sheet_.rows.back().cells)
        cost += sizeof(SheetCell) + cell.text.size();
      for (size_t copy = 1; copy < rowRepeat_; ++copy) {
        if (!budget_.spend(cost)) return fail(Status::TooLarge, {});
        SheetRow next = sheet_.rows.back();
        next.row = row + copy;
        sheet_.rows.push_back(std::move(next));
      }
    }
    // Stops one past the limit: empty rows may reach beyond the sheet's end, but a filled cell
    // after them is then refused by endCell.
    rows_ = std::min(rows_ + rowRepeat_, kWorkbookRows + 1);
    return true;
  }

  size_t rowAt() const { return rows_ + 1; }

  bool fail(Status status, std::string line) {
    // The first problem is the one reported; later ones are ignored.
    if (!problem) problem.emplace(status, std::move(line));
    return false;
  }

  Sheet& sheet_;
  SheetBuilder builder_;
  WorkbookBudget& budget_;
  std::optional<size_t> index_;
  // A view, so the caller's string must outlive the handler.
  std::string_view name_;
  bool inTable_ = false;
  int depth_ = 0;
  int tableDepth_ = 0;
  int skipDepth_ = 0;
  int cellDepth_ = 0;
  int paragraphDepth_ = 0;
  size_t rows_ = 0;  // the rows before this one
  size_t rowRepeat_ = 1;
  size_t rowStart_ = 0;
  size_t column_ = 0;  // the columns before this cell
  size_t columnRepeat_ = 1;
  bool covered_ = false;
  size_t paragraphs_ = 0;
  std::string shown_;
  CellValue value_;
};

}  // namespace

WorkbookResult readOds(ZipArchive& zip, std::string_view sheetName, const WorkbookLimits& limits) {
  std::string mimetype;
  ZipStatus status = zip.readAll("mimetype", mimetype, 256);
  // A missing or unreadable mimetype is let through. Only the beginning is compared, so a longer
  // type, such as a template's, passes too.
  if (status == ZipStatus::Read &&
      mimetype.rfind("application/vnd.oasis.opendocument.spreadsheet", 0) != 0) {
    return workbookRefusal(Status::NotWorkbook, "an OpenDocument file that is no spreadsheet (" +
                                                    std::string(mimetype.substr(0, 60)) + ")");
  }
  // A password encrypts content.xml; the manifest says so.
  std::string manifest;
  if (zip.readAll("META-INF/manifest.xml", manifest, size_t{1} << 20) == ZipStatus::Read &&
      manifest.find("encryption-data") != std::string::npos) {
    return workbookRefusal(Status::Encrypted,
                           "a workbook with a password: save it again without one");
  }

  std::optional<size_t> index;
  for (int pass = 0; pass < 2; ++pass) {
    // Each pass starts with a full budget and an empty sheet, so the first costs the second
    // nothing.
    WorkbookBudget budget(limits.sheetBytes);
    WorkbookResult read;
    ContentHandler content(read.sheet, budget, index, sheetName);
    XmlResult result = parseXmlEntry(zip, kContentPart, content);
    // Asked before the parse result, because a handler that stops the parse knows the real reason.
    if (content.problem) {
      if (content.problem->first == Status::TooLarge) return tooLarge(limits);
      return workbookRefusal(content.problem->first, content.problem->second);
    }
    // A parse that the handler ended after its table is a success, even though the document was
    // not read to its end.
    if (!content.done && result.status != XmlResult::Status::Parsed) {
      return partRefusal(result, kContentPart, limits);
    }
    if (content.found) return read;
    // No table of that name: perhaps one of another case.
    size_t chosen = chooseSheet(content.names, sheetName);
    if (pass == 1 || chosen == content.names.size() || sheetName.empty()) {
      return noSuchSheet(sheetName, std::move(content.names));
    }
    // If chooseSheet gives 1, the next pass reads the table met when one name is already listed.
    index = chosen;
  }
  return noSuchSheet(sheetName, {});
}

}  // namespace mis
