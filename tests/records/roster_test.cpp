// What a CSV roster is made of: UTF-8 checked strictly, every GBK character
// there and back, and CSV rows and fields as spreadsheets write them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/csv.h"
#include "records/gbk_utf8.h"
#include "records/roster_import.h"
#include "records/sheet_text.h"

namespace mis {
namespace {

// Some refused rows sit one step outside a legal range: E0 must be followed by A0 or more, ED by
// 9F or less, F4 by 8F or less. The GBK row fails because D5 opens a two-byte sequence and C5
// after it is not a continuation in 80..BF.
TEST(Utf8Text, OnlyWellFormedUtf8IsUtf8) {
  const struct {
    std::string text;
    bool utf8;
  } cases[] = {
      {"", true},
      {"Tom", true},
      {"\xC2\xA0\xE5\xBC\xA0\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF", true},  // 2, 3, 4 bytes, U+10FFFF
      {"\x80", false},                                                 // a lone continuation
      {"\xC0\x80", false},                                             // an overlong zero
      {"\xE0\x9F\xBF", false},                                         // overlong
      {"\xED\xA0\x80", false},                                         // a surrogate
      {"\xF4\x90\x80\x80", false},                                     // past U+10FFFF
      {"\xE5\xBC", false},                                             // cut off
      {"\xD5\xC5\xCE\xB0", false},                                     // GBK
  };
  for (const auto& c : cases) EXPECT_EQ(isUtf8(c.text), c.utf8) << c.text;
}

// Walks 126 lead bytes by 190 trail bytes, 23940 pairs in all. The converter itself says through
// `exact` which pairs are characters. Those must turn back into the same two bytes, so if two
// pairs shared one UTF-8 form, at least one of them would fail.
TEST(Utf8Text, EveryGbkCharacterComesBackAsItWas) {
  GbkUtf8 text;
  ASSERT_TRUE(text.ok());
  int characters = 0;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      const std::string gbk = {static_cast<char>(lead), static_cast<char>(trail)};
      GbkUtf8::Converted utf8 = text.toUtf8(gbk);
      if (!utf8.exact) {
        // A pair that is no character costs one question mark for each of its two bytes.
        EXPECT_EQ(utf8.text, "??") << lead << " " << trail;
        continue;
      }
      ++characters;
      EXPECT_TRUE(isUtf8(utf8.text));
      EXPECT_EQ(text.toGbk(utf8.text), gbk) << lead << " " << trail;
    }
  }
  // Without this floor the test would pass if each pair came back inexact, since the loop would
  // then skip the round trip.
  EXPECT_GT(characters, 21000);  // GBK has 21886 characters of two bytes
  // A bad byte becomes "?", the rest of the text stays.
  GbkUtf8::Converted mixed = text.toUtf8("A\xFF\xD5\xC5z\xC4");
  // FF is no lead byte, so it is replaced alone and D5 C5 after it still reads as 张. The final C4
  // is a lead with nothing behind it and becomes the second question mark.
  EXPECT_EQ(mixed.text, "A?\xE5\xBC\xA0z?");
  EXPECT_FALSE(mixed.exact);
  // The two directions differ on what they cannot convert: toUtf8 puts in question marks and
  // clears a flag, toGbk gives no text at all.
  EXPECT_EQ(text.toGbk("\xF0\x9F\x98\x80"), std::nullopt);  // no emoji in GBK
}

// Reads until next() returns false, with the reader's default separator and quoting. The one `row`
// goes into each call again and is copied into the list, so next() must leave no field of the row
// before in it.
std::vector<CsvRow> rowsOf(std::string_view text) {
  CsvReader reader(text);
  std::vector<CsvRow> rows;
  for (CsvRow row; reader.next(row);) rows.push_back(row);
  return rows;
}

TEST(Csv, RowsEndAtAnyLineEndAndQuotesHoldThem) {
  std::vector<CsvRow> rows = rowsOf("a,b,c\r\nd\n\n\"e\"\"\r\nf\",\rg,");
  ASSERT_EQ(rows.size(), 4u);
  const std::vector<std::vector<std::string>> fields = {
      {"a", "b", "c"}, {"d"}, {"e\"\r\nf", ""}, {"g", ""}};
  // Lines as a text editor counts them; rows as a spreadsheet does, the
  // empty line one of them, the quoted line end none.
  const size_t lines[] = {1, 2, 4, 6}, sheetRows[] = {1, 2, 4, 5};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(rows[i].fields, fields[i]) << i;
    EXPECT_EQ(rows[i].line, lines[i]) << i;
    EXPECT_EQ(rows[i].row, sheetRows[i]) << i;
  }
  CsvReader unclosed("a\n\n\"b,\nc\n");
  CsvRow row;
  EXPECT_TRUE(unclosed.next(row));
  EXPECT_FALSE(unclosed.next(row));
  EXPECT_EQ(unclosed.unclosedQuoteRow(), 3u);
}

// On a tie the comma goes before the semicolon and the semicolon before the tab: a,b;c has one of
// each and gives a comma. Text without a separator gives the comma too.
TEST(Csv, TheSeparatorIsTheOneTheFirstRowHoldsMost) {
  const struct {
    std::string text;
    char separator;
  } cases[] = {
      {"a,b,c\n", ','},         {"a;b;c,d\n", ';'}, {"a\tb\tc;d\r\n", '\t'},
      {"\"x;y;z\",a,b\n", ','},  // not inside quotes
      {"a;b\nc,d,e,f\n", ';'},   // the first row alone
      {"a,b;c\n", ','},         {"a;b\tc", ';'},    {"", ','},
  };
  for (const auto& c : cases) EXPECT_EQ(csvSeparator(c.text), c.separator) << c.text;
  // Read without quotes, a quote is a character of its field.
  CsvReader plain("\"a\tb\"\t\"\n", '\t', false);
  CsvRow row;
  ASSERT_TRUE(plain.next(row));
  EXPECT_EQ(row.fields, (std::vector<std::string>{"\"a", "b\"", "\""}));
}

TEST(Csv, FieldsAreQuotedOnlyWhenAReaderNeedsIt) {
  const struct {
    std::string field, written;
  } cases[] = {
      {"Tom", "Tom"},           {"", ""},
      {"Li, Na", "\"Li, Na\""}, {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"a\nb", "\"a\nb\""},     {"a\rb", "\"a\rb\""},
      {" x", "\" x\""},         {"x\t", "\"x\t\""},
      {"a b", "a b"},
  };
  for (const auto& c : cases) {
    std::string out;
    appendCsvField(out, c.field);
    EXPECT_EQ(out, c.written);
    // The comma after the field is needed for the empty one: without it the row would be an empty
    // line, which the reader skips, and at(0) would throw.
    EXPECT_EQ(rowsOf(out + ",\r\n").at(0).fields.at(0), c.field) << "read back";
  }
}

// Each file as it was saved, against how it must be read: the encoding, and
// the lines refused (each with the code page it seems to be in, if any).
TEST(SheetText, TheEncodingIsTheOneWhoseReadingLooksLikeAClassList) {
  GbkUtf8 gbk;
  ASSERT_TRUE(gbk.ok());
  using E = SheetEncoding;
  const std::string header = "number,name,gender,score\r\n";
  const struct {
    std::string_view what;
    // Some literals are split after a hex escape because the escape takes in each hex digit that
    // follows: \xE9 with an e right behind it would be read as one number too large for a char.
    std::string bytes;
    E encoding;
    std::vector<size_t> bad = {};
    std::string firstReading = "";  // the first bad line as it seems to read
    std::optional<E> lastSeems = std::nullopt;
  } cases[] = {
      {"Windows-1252: Müller, Renée, Björn",
       header + "1,M\xFCller,M,90\r\n2,Ren\xE9"
                "e,F,85\r\n3,Bj\xF6rn,M,70\r\n",
       E::Windows1252,
       {2, 3, 4},
       "1,M\xC3\xBCller,M,90"},
      {"Mac Roman: the same names",
       header + "1,M\x9Fller,M,90\r\n2,Ren\x8E"
                "e,F,85\r\n3,Bj\x9Arn,M,70\r\n",
       E::MacRoman,
       {2, 3, 4},
       "1,M\xC3\xBCller,M,90"},
      {"Windows-1252 but for one Mac Roman line, whose 0x81 (Å) 1252 has not",
       header + "1,M\xFCller,M,90\r\n2,Ren\xE9"
                "e,F,85\r\n3,Bj\xF6rn,M,70\r\n4,Zo\xEB,F,70\r\n"
                "5,\x81sa,F,70\r\n",
       E::Windows1252,
       {2, 3, 4, 5, 6},
       "1,M\xC3\xBCller,M,90",
       E::MacRoman},
      {"GBK with genders 0 and 1, valid UTF-8 too: 谢小梅, 肖笑",
       header + "1,\xD0\xBB\xD0\xA1\xC3\xB7,0,90\r\n2,\xD0\xA4\xD0\xA6,0,80\r\n", E::Gbk},
      {"UTF-8 with one cell from a Latin-1 source",
       header + "1,\xE5\xBC\xA0\xE4\xBC\x9F,1,90\r\n2,\xE7\x8E\x8B\xE8\x8A\xB3,0,80\r\n"
                "3,\xE9\x99\x88\xE9\x9D\x99,0,70\r\n4,M\xFCller,1,60\r\n",
       E::Utf8,
       {5},
       "4,M\xC3\xBCller,1,60"},
      {"UTF-8 lines shaped like the text export, genders M and F",
       "1\t2023001\t\xE5\xBC\xA0\xE4\xBC\x9F\tM\t92\r\n"
       "2\t2023002\t\xE7\x8E\x8B\xE8\x8A\xB3\tF\t88\r\n",
       E::Utf8},
      {"UTF-8 Latin names",
       header + "1,M\xC3\xBCller,M,90\r\n2,Ren\xC3\xA9"
                "e,F,85\r\n",
       E::Utf8},
      {"GBK from Chinese Excel, rare name characters: 王喆, 李堃, 张赟",
       "\xD1\xA7\xBA\xC5,\xD0\xD5\xC3\xFB,\xD0\xD4\xB1\xF0,\xB3\xC9\xBC\xA8\r\n"
       "1,\xCD\xF5\x86\xB4,\xC4\xD0,90\r\n2,\xC0\xEE\x88\xD2,\xC4\xD0,80\r\n"
       "3,\xD5\xC5\xDA\x53,\xC5\xAE,70\r\n",
       E::Gbk},
      {"the text export of girls with Latin names: 女 is UTF-8's Ů",
       "1\tS1\tAmy\t\xC5\xAE\t90\r\n2\tS2\tBea\t\xC5\xAE\t80\r\n", E::Gbk},
      {"a GBK line among others that is neither",
       header + "1,\xD5\xC5,M,9\r\n2,\xFF,M,9\r\n",
       E::Gbk,
       {3}},
      {"UTF-8 Cyrillic names, which GBK reads as common characters: Иван, Анна",
       header + "1,\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD,M,90\r\n"
                "2,\xD0\x90\xD0\xBD\xD0\xBD\xD0\xB0,F,80\r\n",
       E::Utf8},
      {"ASCII", header + "1,Tom,M,90\r\n", E::Utf8},
  };
  for (const auto& c : cases) {
    SheetText text = decodeSheet(c.bytes, gbk);
    EXPECT_EQ(text.encoding, c.encoding) << c.what;
    // Validity alone cannot settle some of these: D0 BB D0 A1 C3 B7 is 谢小梅 in GBK and also
    // well-formed UTF-8. The decoder still has to commit to one reading.
    EXPECT_FALSE(text.ambiguous) << c.what;
    std::vector<size_t> bad;
    for (const SheetText::BadLine& line : text.badLines) bad.push_back(line.line);
    EXPECT_EQ(bad, c.bad) << c.what;
    if (!text.badLines.empty()) {
      EXPECT_EQ(text.badLines[0].reading, c.firstReading) << c.what;
      if (c.lastSeems) {
        EXPECT_EQ(text.badLines.back().seems, c.lastSeems) << c.what;
      }
    } else {
      EXPECT_TRUE(isUtf8(text.utf8)) << c.what;
    }
  }
}

TEST(SheetText, ReadingsThatNothingTellsApartAreShownBothWays) {
  GbkUtf8 gbk;
  // D0 90: UTF-8's Cyrillic А, a rare character in GBK.
  SheetText text = decodeSheet("number,name,gender,score\n1,\xD0\x90,M,90\n", gbk);
  // The rest of the sheet is ASCII and reads alike in both encodings, so D0 90 is the single piece
  // of evidence, and it fits both.
  ASSERT_TRUE(text.ambiguous);
  EXPECT_EQ(text.ambiguous->line, 2u);
  EXPECT_EQ(text.ambiguous->asUtf8, "1,\xD0\x90,M,90");
  EXPECT_EQ(text.ambiguous->asGbk, "1," + gbk.toUtf8("\xD0\x90").text + ",M,90");
}

SheetRow sheetRow(size_t row, std::vector<SheetCell> cells) { return {row, std::move(cells)}; }

// A workbook's cells as the roster takes them: numbers as text where they
// are whole, what else a cell may hold refused with the sheet's row.
TEST(RosterSheet, CellsAreTakenAsTheSheetHoldsThem) {
  GbkUtf8 gbk;
  using K = SheetCell::Kind;
  auto text = [](std::string t) { return SheetCell{K::Text, std::move(t)}; };
  auto number = [](std::string t) { return SheetCell{K::Number, std::move(t)}; };
  // The title must be passed over and the header found below it. Row numbers come from the sheet,
  // so the absent row 2 does not shift them.
  const SheetRow title = sheetRow(1, {text("Class 3 scores")});
  // Column A is empty here as in the data rows, so fields have to be matched to the header's
  // columns, not counted from the first cell.
  const SheetRow header =
      sheetRow(3, {{}, text("number"), text("name"), text("gender"), text("score")});
  const SheetRow good = sheetRow(
      4, {{}, number("0012301"), text("\xE5\xBC\xA0\xE4\xBC\x9F"), number("1"), number("92")});
  // Two empty cells past the last column are no problem, unlike the empty cell and the x on row 7
  // further down, which count as 2 extra fields.
  Sheet sheet{"Class 3",
              {title, header, good,
               sheetRow(6, {{}, text("S2"), text("Amy"), text("F"), number("88"), {}, {}})}};
  RosterImport read = readRoster(sheet, gbk);
  EXPECT_EQ(read.problems, 0u);
  EXPECT_TRUE(read.messages.empty());
  EXPECT_EQ(rosterForm(read), "sheet 'Class 3', the header on row 3");
  ASSERT_EQ(read.records.size(), 2u);
  EXPECT_EQ(fieldText(read.records[0].sStuNum), "0012301");
  EXPECT_EQ(read.records[0].siCScore, 92);
  // The sheet has no serial column, so serials follow the order of the records: Amy is second and
  // gets 2, although her row is 6.
  EXPECT_EQ(read.records[1].iSerial, 2);

  // Rows 4 and 5 hold several bad cells each, and each of these must be reported, in column order,
  // not just the first of its row.
  sheet.rows = {
      header, sheetRow(4, {{}, number("2023001.5"), text("Li"), text("M"), number("87.5")}),
      sheetRow(
          5,
          {{}, text("S3"), {K::Date, "2024-01-05"}, {K::Boolean, "TRUE"}, {K::Error, "#DIV/0!"}}),
      sheetRow(7, {{}, text("S4"), text("Bo"), text("M"), number("70"), {}, text("x")})};
  read = readRoster(sheet, gbk);
  const std::vector<std::pair<size_t, std::string>> expected = {
      {4, "number '2023001.5' is not a whole number"},
      {4, "score '87.5' is not a whole number: round it in the sheet"},
      {5, "name '2024-01-05' is a date in the sheet, not text"},
      {5, "gender 'TRUE' is a true/false value in the sheet, not text"},
      {5, "score '#DIV/0!' is an error value in the sheet"},
      {7, "2 extra fields after the last column"},
  };
  std::vector<std::pair<size_t, std::string>> messages;
  for (const RosterMessage& message : read.messages)
    messages.emplace_back(message.row, message.text);
  EXPECT_EQ(messages, expected);
  EXPECT_EQ(read.problems, expected.size());
}

}  // namespace
}  // namespace mis
