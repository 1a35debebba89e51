// The .xlsx workbook as its XML holds it: typed cells (numbers as numbers,
// student numbers and names as text, never a formula), the frozen bold
// header, the statistics and their chart; and the failures that libxlsxwriter
// reports.
#include "records/xlsx_writer.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "datagen.h"
#include "records/workbook.h"
#include "records/zip_archive.h"
#include "support/files.h"

namespace mis::test {
namespace {

using datagen::record;

// The entry `name` of the workbook file `path`; empty when it has none.
std::string entry(const std::string& path, std::string_view name) {
  std::string bytes = readFile(path), content;
  ZipArchive archive(bytes, {});
  if (archive.readAll(name, content, 1 << 20) != ZipStatus::Read) content.clear();
  return content;
}

// Unescapes what libxlsxwriter escapes in text.
std::string xmlText(std::string text) {
  for (auto [entity, plain] :
       {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}}) {
    for (size_t at; (at = text.find(entity)) != std::string::npos;) {
      text.replace(at, std::string_view(entity).size(), plain);
    }
  }
  return text;
}

struct Cell {
  std::string type;  // "n" for a number, "s" for text, "f" for a formula
  std::string value;
  bool styled;  // the cell has a style of its own
  bool operator==(const Cell&) const = default;
};
void PrintTo(const Cell& cell, std::ostream* out) {
  *out << cell.type << ":" << cell.value << (cell.styled ? " (styled)" : "");
}

// The text between `open` and `close` after `from` in `xml`, and where it
// ends; nullopt where either is missing.
std::optional<std::pair<std::string, size_t>> between(const std::string& xml, size_t from,
                                                      std::string_view open,
                                                      std::string_view close) {
  size_t start = xml.find(open, from);
  if (start == std::string::npos) return std::nullopt;
  start += open.size();
  size_t end = xml.find(close, start);
  if (end == std::string::npos) return std::nullopt;
  return std::pair{xml.substr(start, end - start), end + close.size()};
}

// Every cell of a worksheet's XML by its reference ("B2"), inline and shared strings
// resolved (each <si>'s text). Cells without content (<c .../>) are left out.
std::map<std::string, Cell> cells(const std::string& sheet, const std::string& sharedStrings) {
  std::vector<std::string> strings;
  size_t at = 0;
  while (auto item = between(sharedStrings, at, "<si>", "</si>")) {
    auto text = between(item->first, 0, "<t", "</t>");
    strings.push_back(xmlText(text ? text->first.substr(text->first.find('>') + 1) : ""));
    at = item->second;
  }
  std::map<std::string, Cell> found;
  at = 0;
  while (auto tag = between(sheet, at, "<c r=\"", ">")) {
    at = tag->second;
    if (tag->first.ends_with("/")) continue;
    std::string reference = tag->first.substr(0, tag->first.find('"'));
    std::string attributes = tag->first.substr(reference.size() + 1);
    auto content = between(sheet, at, "", "</c>");
    if (!content) break;
    auto v = between(content->first, 0, "<v>", "</v>");
    Cell c{"n", v ? v->first : "", attributes.find(" s=") != std::string::npos};
    if (content->first.find("<f>") != std::string::npos) c.type = "f";
    if (attributes.find(" t=\"s\"") != std::string::npos) {
      c.type = "s";
      c.value = strings.at(std::stoul(c.value));
    } else if (attributes.find(" t=\"inlineStr\"") != std::string::npos) {
      auto text = between(content->first, 0, "<t", "</t>");
      c.type = "s";
      c.value = xmlText(text ? text->first.substr(text->first.find('>') + 1) : "");
    }
    found[reference] = c;
  }
  return found;
}

TEST(XlsxWriter, CellsAreTypedAndTextIsNeverAFormula) {
  // 张伟 in GBK and UTF-8.
  const std::string zhangWei = "\xD5\xC5\xCE\xB0", zhangWeiUtf8 = "\xE5\xBC\xA0\xE4\xBC\x9F";
  const std::vector<Data> records = {
      record(1, "0012301", zhangWei, true, 92),
      record(-2, "=1+2", "-Ann", false, 0),
      record(2147483647, "<&>", "@Lee", true, 100),
      record(4, "", "Tom", false, 55),
  };
  TempDir dir;
  std::string path = dir.file("class.xlsx");
  GbkUtf8 text;
  XlsxWritten written = writeXlsx(path, records, text);
  ASSERT_EQ(written.error, "");
  EXPECT_TRUE(written.inexact.empty());

  std::string sheet = entry(path, "xl/worksheets/sheet1.xml");
  std::string strings = entry(path, "xl/sharedStrings.xml");
  std::map<std::string, Cell> got = cells(sheet, strings);
  const std::string male = "\xE7\x94\xB7", female = "\xE5\xA5\xB3";
  const std::map<std::string, Cell> expected = {
      {"A1", {"s", "serial", true}},
      {"B1", {"s", "number", true}},
      {"C1", {"s", "name", true}},
      {"D1", {"s", "gender", true}},
      {"E1", {"s", "score", true}},
      {"A2", {"n", "1", false}},
      {"B2", {"s", "0012301", false}},
      {"C2", {"s", zhangWeiUtf8, false}},
      {"D2", {"s", male, false}},
      {"E2", {"n", "92", false}},
      {"A3", {"n", "-2", false}},
      {"B3", {"s", "=1+2", false}},
      {"C3", {"s", "-Ann", false}},
      {"D3", {"s", female, false}},
      {"E3", {"n", "0", false}},
      {"A4", {"n", "2147483647", false}},
      {"B4", {"s", "<&>", false}},
      {"C4", {"s", "@Lee", false}},
      {"D4", {"s", male, false}},
      {"E4", {"n", "100", false}},
      // An empty number is an empty cell.
      {"A5", {"n", "4", false}},
      {"C5", {"s", "Tom", false}},
      {"D5", {"s", female, false}},
      {"E5", {"n", "55", false}},
  };
  EXPECT_EQ(got, expected) << sheet;
  // The header row stays in view, bold; the columns are wider than the
  // default where the text is.
  EXPECT_NE(
      sheet.find(R"(<pane ySplit="1" topLeftCell="A2" activePane="bottomLeft" state="frozen"/>)"),
      std::string::npos)
      << sheet;
  EXPECT_NE(entry(path, "xl/styles.xml").find("<b/>"), std::string::npos);
  EXPECT_NE(sheet.find(R"(<col min="2" max="2" width="9.7109375")"), std::string::npos) << sheet;

  // The statistics as `mis stats` counts them: 0 counts in the first range,
  // 55 in the sixth, 92 and 100 in the last; the count and the average.
  std::map<std::string, Cell> statistics = cells(entry(path, "xl/worksheets/sheet2.xml"), strings);
  EXPECT_EQ(statistics["A2"], (Cell{"s", "1 to 10", false}));
  EXPECT_EQ(statistics["A11"], (Cell{"s", "91 to 100", false}));
  std::vector<std::string> counts;
  for (int row = 2; row <= 11; ++row) counts.push_back(statistics["B" + std::to_string(row)].value);
  EXPECT_EQ(counts, (std::vector<std::string>{"1", "0", "0", "0", "0", "1", "0", "0", "0", "2"}));
  EXPECT_EQ(statistics["A12"], (Cell{"s", "total", true}));
  EXPECT_EQ(statistics["B12"], (Cell{"n", "4", false}));
  EXPECT_EQ(statistics["A13"], (Cell{"s", "average", true}));
  EXPECT_EQ(statistics["B13"], (Cell{"n", "61.75", true}));  // shown with two decimals
  // The workbook reader takes the first sheet, as import does: the records,
  // typed as written.
  WorkbookResult read = readWorkbook(readFile(path));
  ASSERT_EQ(read.status, WorkbookResult::Status::Read) << read.refusal;
  EXPECT_EQ(read.sheet.name, "Records");
  ASSERT_EQ(read.sheet.rows.size(), 5u);
  const std::vector<SheetCell>& first = read.sheet.rows[1].cells;
  ASSERT_EQ(first.size(), 5u);
  EXPECT_EQ(first[0].kind, SheetCell::Kind::Number);
  EXPECT_EQ(first[0].text, "1");
  EXPECT_EQ(first[1].kind, SheetCell::Kind::Text);
  EXPECT_EQ(first[1].text, "0012301");
  EXPECT_EQ(first[4].kind, SheetCell::Kind::Number);
  EXPECT_EQ(first[4].text, "92");

  std::string chart = entry(path, "xl/charts/chart1.xml");
  EXPECT_NE(chart.find(R"(<c:barDir val="col"/>)"), std::string::npos);
  EXPECT_NE(chart.find("<c:f>Statistics!$A$2:$A$11</c:f>"), std::string::npos);
  EXPECT_NE(chart.find("<c:f>Statistics!$B$2:$B$11</c:f>"), std::string::npos);
}

TEST(XlsxWriter, TextThatIsNoGbkIsWrittenWithQuestionMarksAndReported) {
  TempDir dir;
  GbkUtf8 text;
  XlsxWritten written = writeXlsx(
      dir.file("b.xlsx"),
      std::vector<Data>{record(1, "S1", "Tom", true, 1), record(2, "\xFFS2", "A\xFF", true, 2)},
      text);
  ASSERT_EQ(written.error, "");
  ASSERT_EQ(written.inexact.size(), 2u);
  EXPECT_EQ(written.inexact[0].record, 1u);
  EXPECT_EQ(written.inexact[0].field, "number");
  EXPECT_EQ(written.inexact[1].field, "name");
  std::string sheet = entry(dir.file("b.xlsx"), "xl/worksheets/sheet1.xml");
  EXPECT_NE(sheet.find("<t>?S2</t>"), std::string::npos) << sheet;
  EXPECT_NE(sheet.find("<t>A?</t>"), std::string::npos) << sheet;
}

TEST(XlsxWriter, WhatCannotBeWrittenIsSaid) {
  TempDir dir;
  GbkUtf8 text;
  std::vector<Data> tooMany(1048576, record(1, "S", "N", true, 1));
  const struct {
    std::string path;
    std::vector<Data> records;
    std::string error;
  } cases[] = {
      {dir.file("no/such/folder.xlsx"),
       {record(1, "S", "N", true, 1)},
       "Error creating output xlsx file. Usually a permissions error."},
      {dir.file("big.xlsx"), tooMany, "more records than a sheet has rows (1048575)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(writeXlsx(c.path, c.records, text).error, c.error);
  }
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{});
}

}  // namespace
}  // namespace mis::test
