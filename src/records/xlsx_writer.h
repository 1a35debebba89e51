// Records as an .xlsx workbook, for a teacher who keeps the class in Excel
// or LibreOffice: a sheet "Records" with a bold, frozen header row (the
// roster's column names), serial and score as numbers, student number, name
// and gender (男 or 女) as text cells, never formulas, so that leading zeros
// and a leading "=" stay as they are; and a sheet "Statistics" with the ten
// score ranges, the count and the average as `mis stats` counts them, and a
// column chart of the ranges.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/gbk_utf8.h"
#include "records/record.h"

namespace mis {

struct XlsxWritten {
  // Empty when the workbook was written; else what failed, in libxlsxwriter's
  // words (a file that may be half written).
  std::string error;
  // A record's number or name whose bad GBK bytes went out as "?": the
  // record's place (from 0) and "number" or "name".
  struct Inexact {
    size_t record;
    std::string_view field;
  };
  std::vector<Inexact> inexact;
};

// Writes the workbook to the file `path`, which libxlsxwriter creates or
// empties: a name in a folder of the program's own, where libxlsxwriter
// also keeps its temporary files. Throws bad_alloc when memory runs out.
XlsxWritten writeXlsx(const std::string& path, std::span<const Data> records, const GbkUtf8& text);

}  // namespace mis
