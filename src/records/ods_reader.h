// The table of an .ods (OpenDocument) workbook: content.xml holds every
// table, its rows and cells, repeated rows and columns written once with a
// count, and each cell's value beside the text the sheet shows.
#pragma once

#include <string_view>

#include "records/workbook.h"
#include "records/zip_archive.h"

namespace mis {

// The archive holds content.xml (or a mimetype entry).
WorkbookResult readOds(ZipArchive& zip, std::string_view sheetName, const WorkbookLimits& limits);

}  // namespace mis
