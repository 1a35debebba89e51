// What a CSV roster is made of: UTF-8 checked strictly, every GBK character
// there and back, and CSV rows and fields as spreadsheets write them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/csv.h"
#include "records/utf8_text.h"

namespace mis {
namespace {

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
        EXPECT_EQ(utf8.text, "??") << lead << " " << trail;
        continue;
      }
      ++characters;
      EXPECT_TRUE(isUtf8(utf8.text));
      EXPECT_EQ(text.toGbk(utf8.text), gbk) << lead << " " << trail;
    }
  }
  EXPECT_GT(characters, 21000);  // GBK has 21886 characters of two bytes
  // A bad byte becomes "?", the rest of the text stays.
  GbkUtf8::Converted mixed = text.toUtf8("A\xFF\xD5\xC5z\xC4");
  EXPECT_EQ(mixed.text, "A?\xE5\xBC\xA0z?");
  EXPECT_FALSE(mixed.exact);
  EXPECT_EQ(text.toGbk("\xF0\x9F\x98\x80"), std::nullopt);  // no emoji in GBK
}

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
  const size_t lines[] = {1, 2, 4, 6};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(rows[i].fields, fields[i]) << i;
    EXPECT_EQ(rows[i].line, lines[i]) << i;
  }
  CsvReader unclosed("a\n\"b,\nc\n");
  CsvRow row;
  EXPECT_TRUE(unclosed.next(row));
  EXPECT_FALSE(unclosed.next(row));
  EXPECT_EQ(unclosed.unclosedQuoteLine(), 2u);
}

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
    EXPECT_EQ(rowsOf(out + ",\r\n").at(0).fields.at(0), c.field) << "read back";
  }
}

}  // namespace
}  // namespace mis
