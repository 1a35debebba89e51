// What the workbook readers share: a Sheet filled cell by cell within the
// bounds of WorkbookLimits, a number as the sheet shows it, and the lines
// that refuse a workbook.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "records/sheet.h"
#include "records/workbook.h"
#include "records/xml_stream.h"

namespace mis {

// Keeps count of what the readers hold in memory.
class WorkbookBudget {
 public:
  explicit WorkbookBudget(uint64_t bytes) : left_(bytes) {}
  // False, and nothing spent, where `bytes` is more than is left.
  bool spend(uint64_t bytes) {
    if (bytes > left_) return false;
    left_ -= bytes;
    return true;
  }

 private:
  uint64_t left_;
};

class SheetBuilder {
 public:
  enum class Added { Yes, OutOfOrder, TooLarge };

  SheetBuilder(Sheet& sheet, WorkbookBudget& budget) : sheet_(sheet), budget_(budget) {}
  // The cell at `row` and `column` (both from 1): rows in order, cells in
  // order within a row. An empty cell costs nothing.
  Added add(size_t row, size_t column, SheetCell&& cell);

 private:
  Sheet& sheet_;
  WorkbookBudget& budget_;
};

// `value` in its shortest decimal form ("92" for 92.0, "87.5", "0.1"), or
// where `zeros` is more than one, rounded and padded to that many digits as
// a format like 0000000 shows it ("0012301").
std::string numberText(double value, int zeros = 0);
// A number's text as a workbook stores it ("92", "8.75E1"); false where the
// whole text is no number.
bool parseNumber(std::string_view text, double& value);

// A column's letters: 1 is "A", 28 is "AB", 16384 is "XFD".
std::string columnName(size_t column);
// A cell's reference, "B3".
std::string cellName(size_t row, size_t column);

WorkbookResult workbookRefusal(WorkbookResult::Status status, std::string line);
// Why the part `name` could not be parsed, as the refusal of the workbook.
WorkbookResult partRefusal(const XmlResult& result, std::string_view name,
                           const WorkbookLimits& limits);
// The cells beyond what the sheet may hold in memory, or a cell beyond
// column XFD or row 1048576.
WorkbookResult tooLarge(const WorkbookLimits& limits);
// No worksheet of that name (or none at all): the names there are.
WorkbookResult noSuchSheet(std::string_view wanted, std::vector<std::string> names);
// The worksheet of that name: the same, or else the same but for ASCII case;
// the first where `wanted` is empty. names.size() where there is none.
size_t chooseSheet(const std::vector<std::string>& names, std::string_view wanted);

}  // namespace mis
