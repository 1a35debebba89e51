// Text from outside on its way to a terminal: which characters are
// controls, in UTF-8 and in record text for each kind of screen, and that the
// output keeps line ends and finishes a character cut between two writes.
#include "console/terminal_text.h"

#include <gtest/gtest.h>

#include <string>

#include "support/doubles.h"

namespace mis::test {
namespace {

TEST(TerminalText, EveryControlCharacterIsAQuestionMark) {
  const struct {
    const char* what;
    std::string text;
    std::string shown;
  } cases[] = {
      {"C0 and DEL", "a\x1b[2J\tb\r\n\x07\x7f", "a?[2J?b????"},
      {"C1 as raw bytes",
       "a\x9b"
       "2J\x9d"
       "0;x\x9c",
       "a?2J?0;x?"},
      {"C1 in UTF-8 (CSI, OSC, ST)",
       "a\xc2\x9b"
       "2J\xc2\x9d"
       "0;x\xc2\x9c",
       "a?2J?0;x?"},
      {"bidi embeddings and overrides",
       "\xe2\x80\xaa\xe2\x80\xab\xe2\x80\xac\xe2\x80\xad\xe2\x80\xae", "?????"},
      {"bidi isolates", "x\xe2\x81\xa6\xe2\x81\xa7\xe2\x81\xa8\xe2\x81\xa9y", "x????y"},
      // Characters whose bytes include 0x80 to 0x9F, a no-break space, an
      // emoji: text, shown whole.
      {"UTF-8 text", "\xe5\xbc\xa0\xe7\x94\xb7 \xc2\xa0\xf0\x9f\x98\x80 \xe2\x80\x8f",
       "\xe5\xbc\xa0\xe7\x94\xb7 \xc2\xa0\xf0\x9f\x98\x80 \xe2\x80\x8f"},
      // GBK bytes that are no C1 pass; a byte from 0x80 to 0x9F is one.
      {"GBK", "\xd5\xc5\xce\xb0 \x81\x40", "\xd5\xc5\xce\xb0 ?\x40"},
      {"a character cut short", "ab\xe5\xbc", "ab\xe5\xbc"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shownText(c.text), c.shown) << c.what;
    std::string out(c.text.size(), '\0');
    EXPECT_EQ(putShownText(c.text, out.data()), out.data() + c.shown.size()) << c.what;
    EXPECT_EQ(out.substr(0, c.shown.size()), c.shown) << c.what;
  }
}

// Record text keeps printable ASCII and whole GBK characters. Converted
// for the terminal, the euro sign 0x80 shows too; unconverted on a terminal
// of another set (the C locale's), a character with a byte from 0x80 to 0x9F
// is a C1 control there and shows as one "?".
TEST(TerminalText, RecordTextShowsPrintableAsciiAndWholeCharacters) {
  struct Case {
    std::string text;
    std::string shown;        // for a GBK terminal, a pipe or a file
    std::string converted;    // the same if empty
    std::string unconverted;  // the same if empty
  };
  const Case cases[] = {
      {"S0000000123", "S0000000123", "", ""},
      {"\x1b]0;pwn\a", "?]0;pwn?", "", ""},
      {"\t\n\r\x01\x1f \x7f", "????? ?", "", ""},
      // A lone high byte, and a lead byte without its trail, are no text.
      {"\xC4\xD0\x81\x40\x81\x9B", "\xC4\xD0\x81\x40\x81\x9B", "", "\xC4\xD0??"},
      {"\x81\x7F\x81\x1B\x81 ", "????? ", "", ""},
      {"abc\xC4\xD0\xC5", "abc\xC4\xD0?", "", ""},
      {"\x9b"
       "31m",
       "?31m", "", ""},
      {"\x80\xFF\x9B"
       "0m",
       "???0m", "\x80??0m", ""},
      {"5\x80", "5?", "5\x80", ""},
      // An 8-bit terminal's OSC ... ST, CSI and a CSI lead byte, each a pair.
      {"\xC2\x9D"
       "2;PWN\xC2\x9C",
       "\xC2\x9D"
       "2;PWN\xC2\x9C",
       "", "?2;PWN?"},
      {"\xC2\x9B"
       "2J\x9B\x40",
       "\xC2\x9B"
       "2J\x9B\x40",
       "", "?2J?"},
  };
  for (const Case& c : cases) {
    auto same = [&](const std::string& shown) { return shown.empty() ? c.shown : shown; };
    EXPECT_EQ(shownText(c.text, ShownAs::Gbk), c.shown) << ::testing::PrintToString(c.text);
    EXPECT_EQ(shownText(c.text, ShownAs::GbkConverted), same(c.converted))
        << ::testing::PrintToString(c.text);
    EXPECT_EQ(shownText(c.text, ShownAs::GbkUnconverted), same(c.unconverted))
        << ::testing::PrintToString(c.text);
  }
}

TEST(TerminalText, OutputKeepsLineEndsAndCharactersCutBetweenWrites) {
  const std::string text = "1,\x1b]2;x\x07,\xe5\xbc\xa0\xc2\x9b,\xe2\x80\xae\r\nlone\rcr\n\r";
  const std::string shown = "1,?]2;x?,\xe5\xbc\xa0?,?\r\nlone?cr\n?";
  // Cut in two at every place, and a byte at a time.
  for (size_t cut = 0; cut <= text.size(); ++cut) {
    StringOutput terminal;
    {
      TerminalTextOutput out(terminal);
      out.write(text.substr(0, cut));
      out.write(text.substr(cut));
    }
    EXPECT_EQ(terminal.text, shown) << "cut at " << cut;
  }
  StringOutput terminal;
  {
    TerminalTextOutput out(terminal);
    for (char c : text) out.write(std::string(1, c));
  }
  EXPECT_EQ(terminal.text, shown);
}

}  // namespace
}  // namespace mis::test
