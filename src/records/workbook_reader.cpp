// The reader for each kind of workbook: readWorkbook of workbook.h.
#include "records/ods_reader.h"
#include "records/sheet_builder.h"
#include "records/workbook.h"
#include "records/xlsx_reader.h"

namespace mis {
namespace {

// The stream that holds an encrypted workbook, named in UTF-16 in the
// compound file's directory.
constexpr std::string_view kEncryptedPackage =
    std::string_view("E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0", 32);

}  // namespace

// Sorts a file by its first bytes before anything is unzipped, then by the names of the entries in
// its zip. Every way out either hands over to a reader or gives a refusal the user can act on.
WorkbookResult readWorkbook(std::string_view bytes, std::string_view sheetName,
                            const WorkbookLimits& limits) {
  using Status = WorkbookResult::Status;
  switch (workbookKind(bytes)) {
    case WorkbookKind::None:
      return workbookRefusal(Status::NotWorkbook, "not a workbook (.xlsx or .ods)");
    case WorkbookKind::Compound:
      // An old .xls and an encrypted workbook begin with the same bytes, so the whole file is
      // searched for the stream's name: 16 letters, each followed by a zero byte, hence the
      // explicit length of 32.
      if (bytes.find(kEncryptedPackage) != std::string_view::npos) {
        return workbookRefusal(Status::Encrypted,
                               "a workbook with a password: save it as .xlsx without a password");
      }
      return workbookRefusal(Status::OldFormat,
                             "an Excel 97-2003 workbook (.xls): save it as .xlsx (Excel Workbook)");
    case WorkbookKind::Zip:
      break;
  }
  ZipArchive zip(bytes, limits.zip);
  if (!zip.open()) {
    return workbookRefusal(Status::Damaged,
                           "a damaged workbook: its zip cannot be read (cut short?)");
  }
  if (zip.has("xl/workbook.xml")) return readXlsx(zip, sheetName, limits);
  if (zip.has("xl/workbook.bin")) {
    return workbookRefusal(Status::OldFormat,
                           "an Excel binary workbook (.xlsb): save it as .xlsx (Excel Workbook)");
  }
  // Either entry alone sends the zip to readOds; only a zip with none of the four names tested
  // here gets the refusal below.
  if (zip.has("content.xml") || zip.has("mimetype")) return readOds(zip, sheetName, limits);
  return workbookRefusal(Status::NotWorkbook, "a zip file that holds no workbook (.xlsx or .ods)");
}

}  // namespace mis
