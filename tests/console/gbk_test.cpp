// GBK text: how its bytes pair into characters, and the conversions to and
// from other sets.
#include "console/gbk.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace mis::test {
namespace {

TEST(Gbk, ALeadByteAndATrailByteAreOneCharacter) {
  struct Case {
    std::string text;
    size_t length;
  };
  const Case cases[] = {
      {"", 0},         {"a", 1},        {"ab", 1},       {"\xC4\xD0", 2},
      {"\x81\x40", 2}, {"\xFE\xFE", 2}, {"\x81\x7F", 1}, {"\x81\x3F", 1},
      {"\x80\x40", 1}, {"\xFF\x40", 1}, {"\xC4", 1},     {"\xC4\xFF", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(gbkCharLength(c.text), c.length) << ::testing::PrintToString(c.text);
  }
}

// The system's conversions between GBK and UTF-8, both ways: whole text,
// or nothing where a byte or a character has no place.
TEST(Gbk, ConversionsTakeWholeTextOrNone) {
  Conversion toUtf8(kUtf8Charset, kGbkCharset);
  Conversion toGbk(kGbkCharset, kUtf8Charset);
  ASSERT_TRUE(toUtf8.ok());
  ASSERT_TRUE(toGbk.ok());
  struct Case {
    const Conversion& conversion;
    std::string text;
    std::optional<std::string> converted;
  };
  const Case cases[] = {
      {toUtf8, "", ""},
      {toUtf8, "Li \xC4\xD0\xC5\xAE", "Li \xE7\x94\xB7\xE5\xA5\xB3"},  // 男女
      {toUtf8, "\x80", "\xE2\x82\xAC"},                                // €
      {toUtf8, "a\xFF", std::nullopt},
      {toUtf8, "\xC4", std::nullopt},  // cut off
      {toGbk, "\xE2\x82\xAC", "\x80"},
      {toGbk, "\xE5\xBC\xA0\xE4\xBC\x9F", "\xD5\xC5\xCE\xB0"},  // 张伟
      {toGbk, "\xF0\x9F\x98\x80", std::nullopt},                // an emoji: not in GBK
      {toGbk, "\xC3", std::nullopt},
      // Longer than the first guess of the room it takes.
      {toUtf8, std::string(3000, '\x80'),
       [] {
         std::string euros;
         for (int i = 0; i < 3000; ++i) euros += "\xE2\x82\xAC";
         return euros;
       }()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.conversion.convert(c.text), c.converted) << ::testing::PrintToString(c.text);
  }
#ifdef _WIN32
  EXPECT_FALSE(Conversion(kUtf8Charset, 12345).ok());
#else
  EXPECT_FALSE(Conversion(kUtf8Charset, "NO-SUCH-SET").ok());
#endif
}

}  // namespace
}  // namespace mis::test
