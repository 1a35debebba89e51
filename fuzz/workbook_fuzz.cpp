// The workbook readers on any bytes: whatever the input, a read ends with a
// sheet or one line of refusal, within its bounds, and without a finding of
// the sanitizers.
//
// An input is a file's bytes as they are, or, to reach the XML readers past
// the zip's checks, parts that the fuzzer zips itself: "@xlsx\n" then the
// sheet, the shared strings, the styles, the workbook and its relationships,
// or "@ods\n" then content.xml, parts separated by "\n@@\n" (a part left out
// is the usual one).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "records/workbook.h"
#include "support/zip_bytes.h"

namespace {

constexpr std::string_view kPartSeparator = "\n@@\n";

std::vector<std::string> parts(std::string_view input) {
  std::vector<std::string> out;
  for (;;) {
    size_t at = input.find(kPartSeparator);
    out.emplace_back(input.substr(0, at));
    if (at == std::string_view::npos) return out;
    input.remove_prefix(at + kPartSeparator.size());
  }
}

std::string xlsxOf(std::string_view input) {
  std::vector<std::string> given = parts(input);
  const char* defaults[] = {
      "<worksheet><sheetData/></worksheet>",
      "<sst/>",
      "<styleSheet/>",
      "<workbook xmlns:r=\"r\"><sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/>"
      "</sheets></workbook>",
      "<Relationships><Relationship Id=\"rId1\" Type=\"r/worksheet\" "
      "Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"r/sharedStrings\" "
      "Target=\"sharedStrings.xml\"/><Relationship Id=\"rId3\" Type=\"r/styles\" "
      "Target=\"styles.xml\"/></Relationships>",
  };
  const char* names[] = {"xl/worksheets/sheet1.xml", "xl/sharedStrings.xml", "xl/styles.xml",
                         "xl/workbook.xml", "xl/_rels/workbook.xml.rels"};
  std::vector<mis::test::ZipEntry> entries;
  for (size_t i = 0; i < 5; ++i) {
    entries.emplace_back(names[i], i < given.size() ? given[i] : defaults[i], false);
  }
  return mis::test::zipBytes(entries);
}

std::string odsOf(std::string_view input) {
  return mis::test::zipBytes({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet", false},
                              {"content.xml", std::string(input), false}});
}

[[noreturn]] void fail(const char* why) {
  std::fprintf(stderr, "workbook_fuzz: %s\n", why);
  std::abort();
}

void check(const mis::WorkbookResult& read) {
  using Status = mis::WorkbookResult::Status;
  if ((read.status == Status::Read) != read.refusal.empty()) fail("a refusal without a line");
  if (read.refusal.find('\n') != std::string::npos) fail("a refusal of more than one line");
  if (read.status != Status::Read && !read.sheet.rows.empty()) fail("rows beside a refusal");
  size_t previous = 0;
  for (const mis::SheetRow& row : read.sheet.rows) {
    if (row.row <= previous || row.row > mis::kWorkbookRows) fail("rows out of order or bounds");
    previous = row.row;
    if (row.cells.empty() || row.cells.size() > mis::kWorkbookColumns) fail("a row's cells");
    if (row.cells.back().kind == mis::SheetCell::Kind::Empty) fail("an empty cell at a row's end");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string bytes;
  if (input.substr(0, 6) == "@xlsx\n") {
    bytes = xlsxOf(input.substr(6));
  } else if (input.substr(0, 5) == "@ods\n") {
    bytes = odsOf(input.substr(5));
  } else {
    bytes = std::string(input);
  }
  // Small bounds, so that each run is quick; the same code guards the large ones.
  mis::WorkbookLimits limits;
  limits.zip.entryBytes = 4 << 20;
  limits.zip.totalBytes = 8 << 20;
  limits.sheetBytes = 16 << 20;
  check(mis::readWorkbook(bytes, {}, limits));
  check(mis::readWorkbook(bytes, "Sheet2", limits));
  return 0;
}
