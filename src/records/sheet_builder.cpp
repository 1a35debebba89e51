// Filling a sheet within its bounds, and the refusals the readers share.
#include "records/sheet_builder.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "console/utf8.h"

namespace mis {

// The builder holds references only, so the sheet and the budget must outlive it. Cells of one row
// follow each other by column, and the back of sheet_.rows is the row still open. After TooLarge a
// row begun here may stay in the sheet without its cell.
SheetBuilder::Added SheetBuilder::add(size_t row, size_t column, SheetCell&& cell) {
  // Checked before the position, so an empty cell is accepted wherever it lies and leaves no
  // trace; a gap is filled only when a later cell with content needs it.
  if (cell.kind == SheetCell::Kind::Empty) return Added::Yes;
  if (row == 0 || column == 0 || row > kWorkbookRows || column > kWorkbookColumns) {
    return Added::TooLarge;
  }
  if (sheet_.rows.empty() || sheet_.rows.back().row < row) {
    if (!budget_.spend(sizeof(SheetRow))) return Added::TooLarge;
    // Rows of a class list are alike: room for as many cells as the last had
    // (within reason, as this is room the budget does not count).
    size_t cells = sheet_.rows.empty() ? 0 : std::min<size_t>(sheet_.rows.back().cells.size(), 32);
    // The room was worked out above because back() is the new, empty row from here on.
    sheet_.rows.push_back(SheetRow{row, {}});
    sheet_.rows.back().cells.reserve(cells);
  } else if (sheet_.rows.back().row > row) {
    return Added::OutOfOrder;
  }
  std::vector<SheetCell>& cells = sheet_.rows.back().cells;
  // A column already filled, or passed over as a gap, is refused; this also keeps the subtraction
  // below from wrapping around.
  if (column <= cells.size()) return Added::OutOfOrder;
  // The gap is paid for along with the cell: with 2 cells held and column 5, three are charged,
  // resize makes 4, and the new one lands at index 4. The text's size must be read before the cell
  // is moved.
  if (!budget_.spend((column - cells.size()) * sizeof(SheetCell) + cell.text.size())) {
    return Added::TooLarge;
  }
  // A jump to a far column takes just the room it needs, not twice that.
  if (column > 2 * cells.capacity()) cells.reserve(column);
  cells.resize(column - 1);
  cells.push_back(std::move(cell));
  return Added::Yes;
}

std::string numberText(double value, int zeros) {
  if (!std::isfinite(value)) return "#NUM!";
  // Beyond 10^15 a double holds no more whole digits than a sheet shows.
  constexpr double kWhole = 1e15;
  // The bound also keeps the cast to long long in range.
  if (zeros > 1 && std::fabs(std::round(value)) < kWhole) {
    auto whole = static_cast<long long>(std::round(value));
    std::string digits = std::to_string(std::llabs(whole));
    if (digits.size() < static_cast<size_t>(zeros)) {
      // The sign is put on afterwards and takes no digit's place: -5 with three zeros gives
      // "-005".
      digits.insert(0, static_cast<size_t>(zeros) - digits.size(), '0');
    }
    return whole < 0 ? "-" + digits : digits;
  }
  if (value == std::trunc(value) && std::fabs(value) < kWhole) {
    return std::to_string(static_cast<long long>(value));
  }
  char text[64];
  double size = std::fabs(value);
  // Fixed form keeps exponents out of ordinary values; outside this range it could write long runs
  // of zeros.
  auto format =
      size >= 1e-5 && size < kWhole ? std::chars_format::fixed : std::chars_format::general;
  auto [end, error] = std::to_chars(text, text + sizeof text, value, format);
  if (error != std::errc()) return "#NUM!";
  return std::string(text, end);
}

bool parseNumber(std::string_view text, double& value) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, value);
  // The stop test refuses "12abc", and isfinite refuses "inf" and "nan", which from_chars accepts.
  // `value` may have been changed even where this is false.
  return error == std::errc() && stop == end && std::isfinite(value);
}

// Digits run from 1 to 26 with no zero, hence the minus one in both places: 28 gives 'B', then 1
// gives 'A' before it, "AB". Column 0 gives an empty string.
std::string columnName(size_t column) {
  std::string letters;
  for (; column > 0; column = (column - 1) / 26) {
    letters.insert(letters.begin(), static_cast<char>('A' + (column - 1) % 26));
  }
  return letters;
}

std::string cellName(size_t row, size_t column) { return columnName(column) + std::to_string(row); }

WorkbookResult workbookRefusal(WorkbookResult::Status status, std::string line) {
  WorkbookResult result;
  result.status = status;
  result.refusal = std::move(line);
  return result;
}

namespace {

// Rounds down to whole MiB.
std::string mebibytes(uint64_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

}  // namespace

// To be called only once the part is known to have failed: every status, even Parsed, yields a
// refusal.
WorkbookResult partRefusal(const XmlResult& result, std::string_view name,
                           const WorkbookLimits& limits) {
  using Status = WorkbookResult::Status;
  std::string part(name);
  switch (result.status) {
    case XmlResult::Status::Missing:
      return workbookRefusal(Status::Damaged, "a damaged workbook: it has no " + part);
    case XmlResult::Status::Malformed:
      return workbookRefusal(Status::Damaged, "a damaged workbook: " + part + ", " + result.detail);
    case XmlResult::Status::Dtd:
      return workbookRefusal(Status::Damaged,
                             "refused: " + part + " declares a DTD, which no workbook has");
    case XmlResult::Status::Encrypted:
      return workbookRefusal(Status::Encrypted,
                             "a workbook with a password: save it again without one");
    case XmlResult::Status::TooLarge:
      return workbookRefusal(Status::TooLarge,
                             "too large for a class list: " + part + " inflates beyond " +
                                 mebibytes(limits.zip.entryBytes) + ", or all parts beyond " +
                                 mebibytes(limits.zip.totalBytes));
    case XmlResult::Status::Parsed:
    case XmlResult::Status::Stopped:
    case XmlResult::Status::Damaged:
      break;
  }
  return workbookRefusal(Status::Damaged, "a damaged workbook: " + part +
                                              " does not inflate to what its zip declares");
}

// Added::TooLarge doesn't tell which bound was met, so the line names both.
WorkbookResult tooLarge(const WorkbookLimits& limits) {
  return workbookRefusal(WorkbookResult::Status::TooLarge,
                         "too large for a class list: its cells need more than " +
                             mebibytes(limits.sheetBytes) + " of memory, or lie beyond XFD" +
                             std::to_string(kWorkbookRows));
}

WorkbookResult noSuchSheet(std::string_view wanted, std::vector<std::string> names) {
  std::string line;
  if (names.empty()) {
    line = "the workbook has no worksheet";
  } else {
    line = wanted.empty() ? "no worksheet" : "no sheet named '" + std::string(wanted) + "'";
    line += "; its sheets:";
    for (size_t i = 0; i < names.size(); ++i) line += (i ? ", '" : " '") + names[i] + "'";
  }
  WorkbookResult result = workbookRefusal(WorkbookResult::Status::NoSuchSheet, std::move(line));
  // Moved only now, as the line above was built from the names.
  result.sheetNames = std::move(names);
  return result;
}

// With no names and nothing wanted, 0 equals names.size(), so the caller's test for none still
// holds.
size_t chooseSheet(const std::vector<std::string>& names, std::string_view wanted) {
  if (wanted.empty()) return 0;
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i] == wanted) return i;
  }
  // A second pass, so that an exact match further on wins: among "class 3" and "Class 3", wanting
  // "Class 3" gives 1.
  for (size_t i = 0; i < names.size(); ++i) {
    if (equalsIgnoringCase(names[i], wanted)) return i;
  }
  return names.size();
}

}  // namespace mis
