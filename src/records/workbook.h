// A workbook saved by a spreadsheet (.xlsx by Excel, .ods by LibreOffice),
// known by its content whatever its file's name, read into a Sheet: the
// cells of one worksheet as the sheet holds them. A file that cannot be
// read gives one line that says why and, where the user can do something,
// what (an old .xls or a workbook with a password: how to save it).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "records/sheet.h"
#include "records/zip_archive.h"

namespace mis {

enum class WorkbookKind {
  None,     // no workbook: text, or anything else
  Zip,      // a zip archive: an .xlsx or .ods, or damaged, or something else in a zip
  Compound  // an OLE2 compound file: an .xls, or a workbook with a password
};

// What the first bytes say: "PK\3\4" (or an empty zip) or the compound
// file's D0 CF 11 E0 A1 B1 1A E1. Cheap: nothing is inflated.
WorkbookKind workbookKind(std::string_view bytes);
inline bool looksLikeWorkbook(std::string_view bytes) {
  return workbookKind(bytes) != WorkbookKind::None;
}

// Bounds a class list never meets; a workbook beyond them is refused as
// too large rather than read at any cost.
struct WorkbookLimits {
  ZipLimits zip;
  // What the sheet and the shared strings may hold in memory, their cells
  // counted at their size.
  uint64_t sheetBytes = uint64_t{128} << 20;
};

// The largest sheet a workbook describes, Excel's: columns A to XFD.
inline constexpr size_t kWorkbookColumns = 16384;
inline constexpr size_t kWorkbookRows = 1048576;

struct WorkbookResult {
  enum class Status {
    Read,
    NotWorkbook,  // no workbook at all, or a zip without one
    OldFormat,    // .xls or .xlsb: to be saved as .xlsx
    Encrypted,    // a workbook with a password
    NoSuchSheet,  // no worksheet of the name asked for, or none at all
    Damaged,      // a zip or XML that cannot be read
    TooLarge,     // beyond the limits
  };
  Status status = Status::Read;
  Sheet sheet;  // when read: its name and its rows
  // Otherwise one line without a line end, naming what the file holds where
  // that helps (its sheets' names are the file's own text: the caller shows
  // them as it shows any text from outside).
  std::string refusal;
  std::vector<std::string> sheetNames;  // the worksheets, for NoSuchSheet
};

// Reads the worksheet named `sheetName` (exactly, or else ignoring ASCII
// case), or the first worksheet when it is empty.
WorkbookResult readWorkbook(std::string_view bytes, std::string_view sheetName = {},
                            const WorkbookLimits& limits = {});

}  // namespace mis
