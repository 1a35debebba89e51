// GBK text: how its bytes pair into characters, and record text as the
// screen shows it.
#include "console/gbk.h"

#include <gtest/gtest.h>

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
    std::string shown;
  };
  const Case cases[] = {
      {"S0000000123", "S0000000123"},
      {"\x1b]0;pwn\a", "?]0;pwn?"},
      {"\t\n\r\x01\x1f \x7f", "????? ?"},
      // Whole GBK characters stay, whatever their trail byte; a lone high
      // byte, and a lead byte without its trail, do not.
      {"\xC4\xD0\x81\x40\x81\x9B", "\xC4\xD0\x81\x40\x81\x9B"},
      {"\x80\xFF\x9B"
       "0m",
       "???0m"},
      {"\x81\x7F\x81\x1B\x81 ", "????? "},
      {"abc\xC4\xD0\xC5", "abc\xC4\xD0?"},
      {"\x9b"
       "31m",
       "?31m"},
  };
  for (const Case& c : cases) {
    std::string out(c.text.size(), '\0');
    out.resize(static_cast<size_t>(putScreenText(c.text, out.data()) - out.data()));
    EXPECT_EQ(out, c.shown) << ::testing::PrintToString(c.text);
  }
}

}  // namespace
}  // namespace mis::test
