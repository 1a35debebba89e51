// Workbooks read into sheets: files saved by LibreOffice, workbooks made
// here the way Excel writes them, and a table of hostile ones.
#include "records/workbook.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "records/sheet_builder.h"
#include "support/files.h"
#include "support/zip_bytes.h"

namespace mis {
namespace {

using test::zipBytes;
using test::ZipEntry;
using Status = WorkbookResult::Status;

std::string fixture(const std::string& name) {
  return test::readFile(std::string(SOURCE_DIR) + "/tests/records/fixtures/" + name);
}

// A sheet as one line for each row: "3: 1 | 0012301 | 张伟", numbers marked
// with #, dates with @, booleans with ?, errors with !.
std::vector<std::string> shown(const Sheet& sheet) {
  // Cells show by position: the first follows a space, each later one a bar, and an empty cell
  // adds nothing after that. A gap therefore shows as two bars with blanks between. Trailing empty
  // cells would show as well, so the expected lines also prove that the reader drops them.
  std::vector<std::string> lines;
  for (const SheetRow& row : sheet.rows) {
    std::string line = std::to_string(row.row) + ":";
    for (size_t i = 0; i < row.cells.size(); ++i) {
      const SheetCell& cell = row.cells[i];
      line += i == 0 ? " " : " | ";
      switch (cell.kind) {
        case SheetCell::Kind::Empty:
          break;
        case SheetCell::Kind::Text:
          // Text carries no mark, which tells a text 1 from a number, shown as #1.
          line += cell.text;
          break;
        case SheetCell::Kind::Number:
          line += "#" + cell.text;
          break;
        case SheetCell::Kind::Date:
          line += "@" + cell.text;
          break;
        case SheetCell::Kind::Boolean:
          line += "?" + cell.text;
          break;
        case SheetCell::Kind::Error:
          line += "!" + cell.text;
          break;
      }
    }
    lines.push_back(line);
  }
  return lines;
}

constexpr const char* kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
// Serves twice: as the namespace of the r: prefix and as the stem of the relationship types, to
// which /worksheet, /sharedStrings and /styles are added.
constexpr const char* kRelationships =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// An .xlsx as Excel lays it out: one sheet "Sheet1" of `rows` (the inside of
// <sheetData>), and shared strings and styles where given.
std::vector<ZipEntry> xlsxEntries(const std::string& rows, const std::string& strings = {},
                                  const std::string& styles = {}) {
  std::string r = kRelationships;
  // The sheet is reached by way of rId1: the workbook names the id and the .rels entry maps it to
  // a target. Two targets are relative to xl/ and the one for the styles starts at the root, so
  // both spellings get used. The sheet must stay the fourth entry, since a test below erases it by
  // that index.
  std::vector<ZipEntry> entries = {
      {"[Content_Types].xml", "<Types/>"},
      {"xl/workbook.xml", std::string("<workbook xmlns=\"") + kMain + "\" xmlns:r=\"" + r +
                              "\"><sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/>"
                              "</sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" Type=\"" +
           r +
           "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
           "<Relationship Id=\"rId2\" Type=\"" +
           r +
           "/sharedStrings\" Target=\"sharedStrings.xml\"/>"
           "<Relationship Id=\"rId3\" Type=\"" +
           r + "/styles\" Target=\"/xl/styles.xml\"/></Relationships>"},
      {"xl/worksheets/sheet1.xml", std::string("<worksheet xmlns=\"") + kMain + "\"><sheetData>" +
                                       rows + "</sheetData></worksheet>"},
  };
  // The relationships name the strings and the styles even when these parts are left out of the
  // zip. A workbook without them must still read, as the tests that pass rows alone expect.
  if (!strings.empty()) {
    entries.push_back({"xl/sharedStrings.xml",
                       std::string("<sst xmlns=\"") + kMain + "\">" + strings + "</sst>"});
  }
  if (!styles.empty()) {
    entries.push_back({"xl/styles.xml", std::string("<styleSheet xmlns=\"") + kMain + "\">" +
                                            styles + "</styleSheet>"});
  }
  return entries;
}

std::string xlsx(const std::string& rows, const std::string& strings = {},
                 const std::string& styles = {}) {
  return zipBytes(xlsxEntries(rows, strings, styles));
}

// The calcext prefix is LibreOffice's extension. The cell test needs it to mark an error, for
// which office:value-type has no word.
constexpr const char* kOdsNamespaces =
    " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
    " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
    " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
    " xmlns:calcext=\"urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0\"";

// An .ods of one table "Sheet1" holding `rows` (its table-row elements).
std::string ods(const std::string& rows) {
  // OpenDocument wants the mimetype entry first in the zip, so it leads the list.
  return zipBytes({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet", false},
                   {"content.xml", std::string("<office:document-content") + kOdsNamespaces +
                                       "><office:body><office:spreadsheet><table:table "
                                       "table:name=\"Sheet1\">" +
                                       rows +
                                       "</table:table></office:spreadsheet></office:body>"
                                       "</office:document-content>"}});
}

TEST(Workbook, ReadsTheClassListLibreOfficeSaves) {
  // The same sheet saved both ways reads the same: the merged title above
  // the header, the zero-padded numbers as shown, the 0.0 scores as the
  // numbers they are, a formula's cached value.
  const std::vector<std::string> expected = {
      "1: 高一(3)班 期中成绩",
      "2: 序号 | 学号 | 姓名 | 性别 | 成绩 | 评定",
      "3: #1 | #0012301 | 张伟 | 男 | #92 | 及格",
      "4: #2 | #0012302 | 王芳 | 女 | #87.5 | 及格",
      "5: #3 | #0012303 | Müller Anna | 女 | #59 | 不及格",
      "6: #4 | #0012304 | 张伟 | 男 | #89 | 及格",
  };
  for (const char* file : {"class.xlsx", "class.ods"}) {
    // No sheet is asked for by name, so the first one is read.
    WorkbookResult read = readWorkbook(fixture(file));
    ASSERT_EQ(read.status, Status::Read) << file << ": " << read.refusal;
    EXPECT_EQ(read.sheet.name, "三班") << file;
    EXPECT_EQ(shown(read.sheet), expected) << file;

    // The sheet is called Notes: the name is matched without regard to case, and the result
    // carries the sheet's own spelling.
    WorkbookResult notes = readWorkbook(fixture(file), "notes");
    ASSERT_EQ(notes.status, Status::Read) << file << ": " << notes.refusal;
    EXPECT_EQ(notes.sheet.name, "Notes");
    EXPECT_EQ(shown(notes.sheet),
              (std::vector<std::string>{"1: term | #2", "2: teacher | 李老师"}));

    // A name that matches nothing still brings back the names there are, in workbook order, both
    // in the refusal and as a list.
    WorkbookResult missing = readWorkbook(fixture(file), "四班");
    EXPECT_EQ(missing.status, Status::NoSuchSheet) << file;
    EXPECT_EQ(missing.refusal, "no sheet named '四班'; its sheets: '三班', 'Notes'") << file;
    EXPECT_EQ(missing.sheetNames, (std::vector<std::string>{"三班", "Notes"}));
  }
}

TEST(Workbook, ReadsCellsAsExcelWritesThem) {
  // These are shared strings 0 to 3, which the cells of row 1 name by index. Rich-text runs join
  // into one text, the phonetic り is left out, and _x000D_ is Excel's escape for a carriage
  // return.
  const std::string strings =
      "<si><t>Tom</t></si>"
      "<si><r><rPr><b/></rPr><t>Li </t></r><r><t>Ming</t></r></si>"  // rich text
      "<si><t>李</t><rPh sb=\"0\" eb=\"1\"><t>り</t></rPh></si>"     // a phonetic run
      "<si><t>line_x000D_end</t></si>";
  // A cell's s counts into cellXfs from 0: s=1 is format 164 with its seven digits, s=6 is 168.
  // The lone xf in cellStyleXfs has to be ignored; counted in, it would shift each index by one.
  // Letters inside [Red], "minus" or "day " do not make a format a date, while [h]:mm does.
  const std::string styles =
      "<numFmts count=\"5\"><numFmt numFmtId=\"164\" formatCode=\"0000000\"/>"
      "<numFmt numFmtId=\"165\" formatCode=\"yyyy\\-mm\\-dd\"/>"
      "<numFmt numFmtId=\"166\" formatCode=\"[Red]0.0;&quot;minus&quot;0.0\"/>"
      "<numFmt numFmtId=\"167\" formatCode=\"&quot;day &quot;0\"/>"
      "<numFmt numFmtId=\"168\" formatCode=\"[h]:mm\"/>"
      "<numFmt numFmtId=\"169\" formatCode=\"[$-804]00000\"/></numFmts>"
      "<cellStyleXfs><xf numFmtId=\"14\"/></cellStyleXfs>"
      "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/><xf numFmtId=\"14\"/>"
      "<xf numFmtId=\"165\"/><xf numFmtId=\"166\"/><xf numFmtId=\"167\"/><xf numFmtId=\"168\"/>"
      "<xf numFmtId=\"31\"/><xf numFmtId=\"169\"/></cellXfs>";
  // D1 is absent and must come out as an empty cell between 李 and the fourth string. The cell
  // without r in row 3 takes the column after A3, and E3, with a style but no value, is dropped.
  // The row element without r becomes row 8, one past row 7, though row 7 yields no row of its
  // own.
  const std::string rows =
      "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
      "<c r=\"C1\" t=\"s\"><v>2</v></c><c r=\"E1\" t=\"s\"><v>3</v></c></row>"
      // Inline strings, a formula's cached text and number, a cell with no r.
      "<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>Ann</t></is></c>"
      "<c t=\"inlineStr\"><is><r><t>Wu</t></r><r><t> Fei</t></r></is></c>"
      "<c r=\"C3\" t=\"str\"><f>A3&amp;\"!\"</f><v>Ann!</v></c>"
      "<c r=\"D3\"><f>1+1</f><v>2</v></c><c r=\"E3\" s=\"0\"/></row>"
      // Numbers: integral, decimal, float noise, padded, large, negative.
      "<row r=\"4\"><c r=\"A4\"><v>92.0</v></c><c r=\"B4\"><v>87.5</v></c>"
      "<c r=\"C4\"><v>0.30000000000000004</v></c><c r=\"D4\" s=\"1\"><v>12301</v></c>"
      "<c r=\"E4\"><v>1E+21</v></c><c r=\"F4\" t=\"n\"><v>-3</v></c><c "
      "r=\"G4\"><v>1000000</v></c><c r=\"H4\" s=\"8\"><v>42</v></c></row>"
      // Dates by built-in and custom formats; formats that are no dates.
      "<row r=\"5\"><c r=\"A5\" s=\"2\"><v>45000</v></c><c r=\"B5\" s=\"3\"><v>45000.5</v></c>"
      "<c r=\"C5\" s=\"4\"><v>92</v></c><c r=\"D5\" s=\"5\"><v>3</v></c><c r=\"E5\" "
      "s=\"6\"><v>1.5</v></c>"
      "<c r=\"F5\" s=\"7\"><v>45000</v></c><c r=\"G5\" t=\"d\"><v>2023-03-15</v></c></row>"
      // Booleans, errors.
      "<row r=\"6\"><c r=\"A6\" t=\"b\"><v>1</v></c><c r=\"B6\" t=\"b\"><v>0</v></c>"
      "<c r=\"C6\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c></row>"
      // Styled cells without a value make no row.
      "<row r=\"7\"><c r=\"A7\" s=\"1\"/></row>"
      "<row><c r=\"AA8\"><v>8</v></c></row>"
      // An <is> in a number is left out, and not carried to the next cell.
      "<row r=\"9\"><c r=\"A9\"><is><t>x</t></is><v>1</v></c>"
      "<c r=\"B9\" t=\"inlineStr\"><is><t>y</t></is></c></row>";
  WorkbookResult read = readWorkbook(xlsx(rows, strings, styles));
  ASSERT_EQ(read.status, Status::Read) << read.refusal;
  EXPECT_EQ(read.sheet.name, "Sheet1");
  // Day 45000 is 2023-03-15 and a fraction adds the time, .5 being 12:00:00. 12301 in the format
  // 0000000 shows as 0012301, and 42 in 00000 as 00042. 0.30000000000000004 keeps its digits,
  // because fewer would name another double.
  std::vector<std::string> expected = {
      "1: Tom | Li Ming | 李 |  | line\rend",
      "3: Ann | Wu Fei | Ann! | #2",
      "4: #92 | #87.5 | #0.30000000000000004 | #0012301 | #1e+21 | #-3 | #1000000 | #00042",
      "5: @2023-03-15 | @2023-03-15 12:00:00 | #92 | #3 | @1900-01-01 12:00:00 | @2023-03-15 | "
      "@2023-03-15",
      "6: ?TRUE | ?FALSE | !#DIV/0!",
  };
  // AA8: 26 empty cells before it.
  std::string row8 = "8: ";
  // One space follows the colon for A, then a bar comes before each of B to AA, which makes 26
  // bars.
  for (int i = 0; i < 26; ++i) row8 += " | ";
  expected.push_back(row8 + "#8");
  expected.push_back("9: #1 | y");
  EXPECT_EQ(shown(read.sheet), expected);
}

TEST(Workbook, ReadsOdsCellsAsTheSheetHoldsThem) {
  // The two paragraphs are joined by a line feed, the same as the line break inside one. A
  // percentage gives its stored 0.92 and not 92%, whereas a date gives the text shown, 15/03/23,
  // and not its date-value. The calcext type wins over float, so the 0 stored beside an error is
  // not taken for a number.
  const std::string rows =
      // Paragraphs, spaces, tabs and line breaks; a comment left out.
      "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>A<text:s "
      "text:c=\"2\"/>B<text:tab/>C</text:p><text:p>D<text:line-break/>E</text:p>"
      "<office:annotation><text:p>note</text:p></office:annotation></table:table-cell>"
      "<table:table-cell office:value-type=\"percentage\" "
      "office:value=\"0.92\"><text:p>92%</text:p>"
      "</table:table-cell><table:table-cell office:value-type=\"date\" "
      "office:date-value=\"2023-03-15\"><text:p>15/03/23</text:p></table:table-cell>"
      "<table:table-cell office:value-type=\"boolean\" office:boolean-value=\"true\"><text:p>TRUE"
      "</text:p></table:table-cell><table:table-cell office:value-type=\"float\" "
      "office:value=\"0\" "
      "calcext:value-type=\"error\"><text:p>#DIV/0!</text:p></table:table-cell></table:table-row>"
      // Repeated cells and rows; an empty repeat costs nothing, even a huge one.
      "<table:table-row table:number-rows-repeated=\"2\"><table:table-cell "
      "table:number-columns-repeated=\"2\" office:value-type=\"float\" office:value=\"7\"><text:p>7"
      "</text:p></table:table-cell><table:table-cell table:number-columns-repeated=\"1000000\"/>"
      "</table:table-row>"
      "<table:table-row table:number-rows-repeated=\"1000000\"><table:table-cell "
      "table:number-columns-repeated=\"16384\"/></table:table-row>";
  // A repeat count takes a few bytes in the file but can stand for a million cells. The empty
  // cells at the end of rows 2 and 3 and the million empty rows after them must leave nothing
  // behind, while the repeated 7 is written out in both directions.
  WorkbookResult read = readWorkbook(ods(rows));
  ASSERT_EQ(read.status, Status::Read) << read.refusal;
  EXPECT_EQ(shown(read.sheet), (std::vector<std::string>{
                                   "1: A  B\tC\nD\nE | #0.92 | @15/03/23 | ?TRUE | !#DIV/0!",
                                   "2: #7 | #7",
                                   "3: #7 | #7",
                               }));
}

TEST(Workbook, KnowsAWorkbookByItsBytes) {
  EXPECT_EQ(workbookKind(fixture("class.xlsx")), WorkbookKind::Zip);
  EXPECT_EQ(workbookKind(fixture("class.ods")), WorkbookKind::Zip);
  // These eight bytes open a compound file, the container of the old .xls.
  EXPECT_EQ(workbookKind("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1rest"), WorkbookKind::Compound);
  EXPECT_EQ(workbookKind("serial,number,name,gender,score\r\n"), WorkbookKind::None);
  // The letters PK could just as well start a plain text, so they are not enough to call it a zip.
  EXPECT_EQ(workbookKind("PK"), WorkbookKind::None);
  EXPECT_FALSE(looksLikeWorkbook(""));
}

std::string repeated(std::string_view piece, size_t times) {
  std::string out;
  // Sized once up front, since one caller asks for a million pieces.
  out.reserve(piece.size() * times);
  for (size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// The xlsx of `rows` with one of its entries changed.
std::string xlsxWith(const std::string& rows, const std::string& entry,
                     const std::function<void(ZipEntry&)>& change) {
  // Strings and styles are given so that these parts are there to be changed as well. A name that
  // matches no entry changes nothing and raises no error, so a mistyped one leaves the workbook as
  // it was built.
  std::vector<ZipEntry> entries = xlsxEntries(rows, "<si><t>x</t></si>", "<cellXfs/>");
  for (ZipEntry& e : entries) {
    if (e.name == entry) change(e);
  }
  return zipBytes(entries);
}

TEST(Workbook, RefusesHostileWorkbooksInOneLine) {
  // Limits of 1 MiB let the size cases stay near a megabyte; the default for one part, seen in the
  // declared-size case, is 256 MiB.
  WorkbookLimits small;
  small.zip.entryBytes = 1 << 20;
  small.zip.totalBytes = 1 << 20;
  small.sheetBytes = 1 << 20;
  // The signature and 504 zeros make 512 bytes. The password case adds the UTF-16 name
  // EncryptedPackage, 16 letters in 32 bytes, with its length passed because the literal holds
  // zero bytes. That name alone moves the result from OldFormat to Encrypted.
  const std::string compound = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + std::string(504, '\0');
  // Entity b stands for ten times a, so the text would grow to just 100 characters. No size limit
  // comes into play at that length: the DTD itself has to be the reason for the refusal.
  const std::string lol =
      "<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY a \"aaaaaaaaaa\">"
      "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]><workbook>&b;</workbook>";
  // The opening row tag is 17 characters long, so substr(17) in the case beyond XFD drops it and
  // leaves the cell and the closing tag. That cell then follows 16384 repeated empty ones and
  // lands in column 16385, one past the last.
  const std::string odsRow =
      "<table:table-row><table:table-cell office:value-type=\"string\">"
      "<text:p>x</text:p></table:table-cell></table:table-row>";
  // A zip keeps its directory at the end, so the first half of a genuine workbook has lost it and
  // is reported as cut short.
  const std::string klass = fixture("class.xlsx");
  const struct {
    const char* what;
    // 70000 pieces of 16 bytes are 1120000, past the 1048576 allowed for one part. The two
    // comments of 600000 each fit by themselves and break the total. 40000 shared strings are
    // 680000 bytes of XML, within both limits, so there it is the memory they need that must be
    // refused.
    std::string bytes;
    // Two cases with a wrong declared size end differently: nearly 4 GiB declared on a tiny part
    // is TooLarge, while 1000 bytes declared on a part that inflates to over a million is Damaged,
    // because the two do not agree.
    Status status;
    // Many of these pieces name the place: a part, a line, a row or a cell such as B2. Positions
    // are checked however they arise: XFE1 names column 16385 outright, while a million cells
    // without r get past the edge by counting.
    std::string line;  // what the refusal says, in part
    WorkbookLimits limits;
  } cases[] = {
      {"text", "serial,number\r\n", Status::NotWorkbook, "not a workbook (.xlsx or .ods)", {}},
      {"an old .xls", compound, Status::OldFormat, "(.xls): save it as .xlsx", {}},
      {"a password",
       compound + std::string("E\0n\0c\0r\0y\0p\0t\0e\0d\0P\0a\0c\0k\0a\0g\0e\0", 32),
       Status::Encrypted,
       "save it as .xlsx without a password",
       {}},
      {"a zip cut short", klass.substr(0, klass.size() / 2), Status::Damaged, "cut short", {}},
      {"no zip after its magic",
       "PK\x03\x04" + std::string(100, 'x'),
       Status::Damaged,
       "cut short",
       {}},
      {"a zip of something else",
       zipBytes({{"word/document.xml", "<w/>"}}),
       Status::NotWorkbook,
       "holds no workbook",
       {}},
      {"an .xlsb", zipBytes({{"xl/workbook.bin", "x"}}), Status::OldFormat, ".xlsb", {}},
      {"a part beyond the limit", xlsx("<row/>" + repeated("<!-- padding -->", 70000)),
       Status::TooLarge, "xl/worksheets/sheet1.xml inflates beyond 1 MiB", small},
      {"parts beyond the total",
       xlsx("<row/>", "<!--" + repeated("x", 600000) + "-->",
            "<!--" + repeated("x", 600000) + "-->"),
       Status::TooLarge, "or all parts beyond 1 MiB", small},
      {"a declared size beyond 256 MiB",
       xlsxWith("", "xl/worksheets/sheet1.xml", [](ZipEntry& e) { e.declaredSize = 0xFFFFFF00; }),
       Status::TooLarge,
       "inflates beyond 256 MiB",
       {}},
      {"a bomb that declares less than it inflates",
       xlsxWith("<row/>" + repeated("<!-- padding -->", 70000), "xl/worksheets/sheet1.xml",
                [](ZipEntry& e) { e.declaredSize = 1000; }),
       Status::Damaged,
       "does not inflate to what its zip declares",
       {}},
      {"a wrong CRC",
       xlsxWith("", "xl/workbook.xml", [](ZipEntry& e) { e.crc = 1; }),
       Status::Damaged,
       "xl/workbook.xml does not inflate",
       {}},
      {"a zip password",
       xlsxWith("", "xl/worksheets/sheet1.xml", [](ZipEntry& e) { e.flags = 1; }),
       Status::Encrypted,
       "without one",
       {}},
      {"a DTD with entities",
       xlsxWith("", "xl/workbook.xml", [&](ZipEntry& e) { e.data = lol; }),
       Status::Damaged,
       "xl/workbook.xml declares a DTD",
       {}},
      {"an entity without a DTD",
       xlsx("<row><c t=\"inlineStr\"><is><t>&lol;</t></is></c></row>"),
       Status::Damaged,
       "xl/worksheets/sheet1.xml, line 1: undefined entity",
       {}},
      {"no XML",
       xlsxWith("", "xl/styles.xml", [](ZipEntry& e) { e.data = "\xFF\xFE<"; }),
       Status::Damaged,
       "a damaged workbook: xl/styles.xml, line 1:",
       {}},
      {"a shared string out of range",
       xlsx("<row r=\"2\"><c r=\"B2\" t=\"s\"><v>5</v></c></row>", "<si><t>a</t></si>"),
       Status::Damaged,
       "cell B2 names shared string 5, of 1",
       {}},
      {"a cell beyond XFD",
       xlsx("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>"),
       Status::Damaged,
       "a cell in row 1 lies beyond column XFD",
       {}},
      {"a million columns",
       xlsx("<row>" + repeated("<c><v>1</v></c>", 1000000) + "</row>"),
       Status::Damaged,
       "a cell in row 1 lies beyond column XFD",
       {}},
      {"a row beyond the last",
       xlsx("<row r=\"1048577\"/>"),
       Status::Damaged,
       "a row beyond row 1048576",
       {}},
      {"rows out of order",
       xlsx("<row r=\"5\"><c><v>1</v></c></row><row r=\"3\"/>"),
       Status::Damaged,
       "row 3 comes after row 5",
       {}},
      {"cells out of order",
       xlsx("<row r=\"1\"><c r=\"C1\"><v>1</v></c><c r=\"A1\"><v>1</v></c></row>"),
       Status::Damaged,
       "cell A1 is out of order",
       {}},
      {"no number",
       xlsx("<row><c r=\"A1\"><v>ninety</v></c></row>"),
       Status::Damaged,
       "cell A1 holds no number",
       {}},
      {"more shared strings than memory", xlsx("", repeated("<si><t>x</t></si>", 40000)),
       Status::TooLarge, "need more than 1 MiB", small},
      {"a sheet missing",
       zipBytes([] {
         // Entry 3 is xl/worksheets/sheet1.xml in the order xlsxEntries builds them. The workbook
         // and its relationships still point to it, so the refusal can name the part.
         auto entries = xlsxEntries("");
         entries.erase(entries.begin() + 3);
         return entries;
       }()),
       Status::Damaged,
       "it has no xl/worksheets/sheet1.xml",
       {}},
      {"no worksheet",
       xlsxWith("", "xl/workbook.xml", [](ZipEntry& e) { e.data = "<workbook/>"; }),
       Status::NoSuchSheet,
       "the workbook has no worksheet",
       {}},
      {"a full row repeated a million times",
       ods("<table:table-row table:number-rows-repeated=\"1000000\"><table:table-cell "
           "office:value-type=\"float\" office:value=\"1\"/></table:table-row>"),
       Status::TooLarge, "need more than 1 MiB", small},
      {"an ods cell beyond XFD",
       ods("<table:table-row><table:table-cell table:number-columns-repeated=\"16384\"/>" +
           odsRow.substr(17)),
       Status::TooLarge,
       "beyond XFD1048576",
       {}},
      {"spaces by the billion",
       ods("<table:table-row><table:table-cell office:value-type=\"string\"><text:p><text:s "
           "text:c=\"1000000000\"/></text:p></table:table-cell></table:table-row>"),
       Status::TooLarge,
       "too large for a class list",
       {}},
      {"an OpenDocument text",
       zipBytes({{"mimetype", "application/vnd.oasis.opendocument.text", false},
                 {"content.xml", "<x/>"}}),
       Status::NotWorkbook,
       "no spreadsheet (application/vnd.oasis.opendocument.text)",
       {}},
      {"an ods with a password",
       zipBytes({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet", false},
                 {"META-INF/manifest.xml", "<manifest:encryption-data/>"},
                 {"content.xml", "\x01"}}),
       Status::Encrypted,
       "a workbook with a password",
       {}},
      {"an ods with a DTD",
       zipBytes({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet", false},
                 {"content.xml", lol}}),
       Status::Damaged,
       "content.xml declares a DTD",
       {}},
  };
  for (const auto& c : cases) {
    WorkbookResult read = readWorkbook(c.bytes, {}, c.limits);
    EXPECT_EQ(read.status, c.status) << c.what << ": " << read.refusal;
    // The refusal has to contain the expected piece, not equal it, so the wording around it can
    // change without breaking the case.
    EXPECT_NE(read.refusal.find(c.line), std::string::npos) << c.what << ": " << read.refusal;
    EXPECT_EQ(read.refusal.find('\n'), std::string::npos) << c.what;
    // A refusal can come after some rows were read, as with row 3 after row 5, and those rows must
    // not be handed out.
    EXPECT_TRUE(read.sheet.rows.empty()) << c.what;
  }
}

TEST(Workbook, ReadsTheLastCellAndManyRowsWithinBounds) {
  // XFD1048576 is the corner of the grid, column 16384 of row 1048576. The one stored value
  // becomes a row of 16384 cells, as the empty ones before it are filled in, but the absent rows
  // above add nothing.
  WorkbookResult last =
      readWorkbook(xlsx("<row r=\"1048576\"><c r=\"XFD1048576\"><v>1</v></c></row>"));
  ASSERT_EQ(last.status, Status::Read) << last.refusal;
  ASSERT_EQ(last.sheet.rows.size(), 1u);
  EXPECT_EQ(last.sheet.rows[0].row, kWorkbookRows);
  ASSERT_EQ(last.sheet.rows[0].cells.size(), kWorkbookColumns);
  EXPECT_EQ(last.sheet.rows[0].cells.back().text, "1");

  // The cells carry no r, so their columns come from counting: the name in A, the score in B. i %
  // 101 keeps scores within 0 to 100, and the last one is 100000 % 101 = 10.
  std::string rows;
  for (int i = 1; i <= 100000; ++i) {
    rows += "<row r=\"" + std::to_string(i) + "\"><c t=\"inlineStr\"><is><t>Name " +
            std::to_string(i) + "</t></is></c><c><v>" + std::to_string(i % 101) + "</v></c></row>";
  }
  WorkbookResult many = readWorkbook(xlsx(rows));
  ASSERT_EQ(many.status, Status::Read) << many.refusal;
  ASSERT_EQ(many.sheet.rows.size(), 100000u);
  // A sheet made of the last row alone lets shown() render one line instead of 100000.
  EXPECT_EQ(shown(Sheet{"", {many.sheet.rows.back()}}),
            (std::vector<std::string>{"100000: Name 100000 | #10"}));
}

// `zeros` is a least number of digits, not a width: -5 with 3 gives -005, the sign on top, and
// 123456789 with 7 is not cut. Padding goes with rounding to a whole number, so 12301.6 becomes
// 0012302. With 0 the fraction stays, and -0.0 loses its sign.
TEST(Workbook, NumbersShowAsTheSheetShowsThem) {
  const struct {
    double value;
    int zeros;
    const char* text;
  } cases[] = {
      {92.0, 0, "92"},       {87.5, 0, "87.5"},
      {-0.0, 0, "0"},        {0.1, 0, "0.1"},
      {1e-7, 0, "1e-07"},    {123456789012345.0, 0, "123456789012345"},
      {12301, 7, "0012301"}, {12301.6, 7, "0012302"},
      {-5, 3, "-005"},       {123456789, 7, "123456789"},
  };
  for (const auto& c : cases) EXPECT_EQ(numberText(c.value, c.zeros), c.text) << c.value;
}

}  // namespace
}  // namespace mis
