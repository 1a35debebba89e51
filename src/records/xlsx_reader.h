// The worksheet of an .xlsx (Office Open XML) workbook: xl/workbook.xml and
// its relationships name the sheets and their parts, xl/sharedStrings.xml
// holds the text most cells refer to, xl/styles.xml the number formats that
// decide how a number shows (zero-padded, or as a date).
#pragma once

#include <string_view>

#include "records/sheet_builder.h"
#include "records/workbook.h"
#include "records/zip_archive.h"

namespace mis {

// The archive holds xl/workbook.xml.
WorkbookResult readXlsx(ZipArchive& zip, std::string_view sheetName, const WorkbookLimits& limits);

}  // namespace mis
