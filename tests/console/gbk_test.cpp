// GBK text: how its bytes pair into characters, record text as the screen
// shows it, and the conversions to and from other sets.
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

TEST(Gbk, ScreenTextKeepsPrintableAsciiAndWholeCharacters) {
  struct Case {
    std::string text;
    std::string shown;           // where bytes pass unconverted
    std::string shownConverted;  // where the console converts; the same if empty
  };
  const Case cases[] = {
      {"S0000000123", "S0000000123", ""},
      {"\x1b]0;pwn\a", "?]0;pwn?", ""},
      {"\t\n\r\x01\x1f \x7f", "????? ?", ""},
      // Whole GBK characters stay, whatever their trail byte; a lone high
      // byte, and a lead byte without its trail, do not.
      {"\xC4\xD0\x81\x40\x81\x9B", "\xC4\xD0\x81\x40\x81\x9B", ""},
      {"\x81\x7F\x81\x1B\x81 ", "????? ", ""},
      {"abc\xC4\xD0\xC5", "abc\xC4\xD0?", ""},
      {"\x9b"
       "31m",
       "?31m", ""},
      // The euro sign of code page 936 goes to the conversion, which shows
      // it; unconverted it is a C1 control to some terminals.
      {"\x80\xFF\x9B"
       "0m",
       "???0m", "\x80??0m"},
      {"5\x80", "5?", "5\x80"},
  };
  for (const Case& c : cases) {
    for (bool converted : {false, true}) {
      std::string out(c.text.size(), '\0');
      out.resize(static_cast<size_t>(putScreenText(c.text, out.data(), converted) - out.data()));
      EXPECT_EQ(out, converted && !c.shownConverted.empty() ? c.shownConverted : c.shown)
          << ::testing::PrintToString(c.text) << " converted " << converted;
    }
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
