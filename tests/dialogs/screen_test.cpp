// Record lines on the screen: a data file's bytes never reach the terminal as
// commands, while the exports keep them as they are.
#include <gtest/gtest.h>

#include "console/codepage.h"
#include "support/fixture.h"

namespace mis::test {
namespace {

using datagen::record;

// Records as a crafted file may hold them: window title (OSC 0), hidden
// text, cleared screen, an 8-bit CSI, the clipboard (OSC 52), a lead byte
// with no trail byte, a question that makes the terminal answer (ESC [ 6 n),
// line ends and tabs inside a field, lone bytes 0x80, 0xFF and DEL.
const std::vector<Data> kCrafted = {
    record(1, "\x1b]0;pwn\a", "\x1b[8m", true, 90),
    record(2, "\x1b[2J",
           "\x9b"
           "31m",
           false, 80),
    record(3, "\x1b]52;c;", "\xD5\xC5\x80\xFF\x7F", true, 70),
    record(4, "S4\x81", "\x81\x1b[6n", false, 60),
    record(5, "S5", "a\tb\r\nc", true, 50),
    record(6, "S6",
           "\xC0\xEE"
           "A\xC4",
           false, 40),
};

// The same records as the screen shows them.
const std::string kShown[] = {
    line(1, "?]0;pwn?", "?[8m", true, 90),
    line(2, "?[2J", "?31m", false, 80),
    line(3, "?]52;c;", "\xD5\xC5???", true, 70),
    line(4, "S4?", "??[6n", false, 60),
    line(5, "S5", "a?b??c", true, 50),
    line(6, "S6",
         "\xC0\xEE"
         "A?",
         false, 40),
};

TEST(Screen, CraftedFieldsShowAsTextInEveryListing) {
  Fixture fixture(kCrafted);
  std::string all;
  for (const std::string& shown : kShown) all += shown;
  for (Structure structure : kBothStructures) {
    // Loading lists them all; then a search by the raw bytes, a score search,
    // a declined deletion and a change.
    Session s = runSession(answerFor(structure) + "\n" + fixture.file("data.dat") +
                           "\npw\npw\n"
                           "1\n1\n\x1b[2J\n2\n60\n70\n5\n"
                           "2\npw\n2\n1\n0\n3\n4\nS9 Ma\n1\n55\n4\n4\n");
    EXPECT_EQ(s.status, 0) << name(structure);
    EXPECT_EQ(s.out,
              bannerText() +
                  (structure == Structure::Sequential ? kChoseSequential : kChoseLinked) +
                  loadedText(all, 6) + mainMenuText() + studentListText() +
                  "Please input the student number or student name\n" + kShown[1] +
                  studentListText() + "Input the beginning score:\nInput the ending score:\n" +
                  kShown[2] + kShown[3] + "Total: 2" + studentListText() + mainMenuText() +
                  kAskPassword + managerListText() + "Where do you want to delete?\n" + kShown[0] +
                  "Are you sure you want to delete this? (1 for yes, 0 for no)\n" +
                  managerListText() + "Where do you want to change?\n" + kShown[3] +
                  "Input the new information\nNumber:\nName:\nGender (1 for male, 0 for "
                  "female):\nScore:\nChange complete!\n" +
                  managerListText() + mainMenuText())
        << name(structure);
  }
}

TEST(Screen, ExportsKeepTheBytes) {
  Fixture fixture(kCrafted);
  std::string lines;
  for (const Data& r : kCrafted) {
    char text[kRecordLineMax];
    lines.append(text, formatRecordLine(r, text));
  }
  for (Structure structure : kBothStructures) {
    Driven d = fixture.run(structure, "1\n4\n" + fixture.file("out") + "\n5\n4\n");
    EXPECT_EQ(d.status, 0) << name(structure);
  }
  EXPECT_EQ(readFile(fixture.file("out.txt")), textFile(lines));
  EXPECT_EQ(readFile(fixture.file("out")), readFile(fixture.file("data.dat")));
}

TEST(Screen, ATerminalOfAnotherSetGetsTheSameTextConverted) {
  // The console converts its text as it writes it; what the terminal gets is
  // what the GBK layer makes of the text a GBK terminal gets.
  std::vector<Data> records = datagen::randomRecords(500);
  records.insert(records.end(), kCrafted.begin(), kCrafted.end());
  Fixture fixture(records);
  for (Structure structure : kBothStructures) {
    std::string input = answerFor(structure) + "\n" + fixture.file("data.dat") +
                        "\npw\npw\n0\n1\n1\nS00000007\n2\n0\n100\n3\n5\n"
                        "2\npw\n2\n3\n0\n3\n3\nS9 Ma\n1\n66\n2\n1\n1\n4\n4\n";
    StringOutput gbkTerminal;
    NoTerminal keys;
    StringInput gbkIn(input);
    ASSERT_EQ(runProgram({gbkIn, gbkTerminal, keys, heapNodeAllocator(), systemFileSystem()}), 0);
    StringOutput expected;
    {
      GbkOutput layer(expected, kUtf8);
      layer.write(gbkTerminal.text);
    }
    // But for 0x80, the euro sign, which a GBK terminal is not given (the
    // third crafted name).
    const std::string withoutEuro = "\xE5\xBC\xA0???", withEuro = "\xE5\xBC\xA0\xE2\x82\xAC??";
    for (size_t at = 0; (at = expected.text.find(withoutEuro, at)) != std::string::npos;) {
      expected.text.replace(at, withoutEuro.size(), withEuro);
    }
    StringOutput utf8Terminal;
    {
      StringInput in(input);
      GbkOutput layer(utf8Terminal, kUtf8);
      ASSERT_EQ(runProgram({in, layer, keys, heapNodeAllocator(), systemFileSystem()}), 0);
    }
    EXPECT_EQ(utf8Terminal.text, expected.text) << name(structure);
    EXPECT_NE(expected.text, gbkTerminal.text) << "nothing was converted";
    for (const char* done : {"Total: ", "Average: ", "Change complete!", "Delete complete!"}) {
      EXPECT_NE(gbkTerminal.text.find(done), std::string::npos) << done;
    }
  }
}

// 0x80, which a typed euro sign is stored as (code page 936's), shows as
// the euro sign on a terminal that gets its text converted, and as "?" where
// bytes pass unconverted, for it is a control byte to some terminals.
TEST(Screen, TheEuroSignShowsWhereTheTerminalConverts) {
  Fixture fixture({record(1, "S\x80", "5\x80", true, 90)});
  const std::string loading = "2\n" + fixture.file("data.dat") + "\npw\npw\n";
  Session gbk = runSession(loading + "4\n");
  EXPECT_NE(gbk.out.find("\n1\tS?\t5?\t\xC4\xD0\t90\n"), std::string::npos) << gbk.out;
  // Typed on a UTF-8 terminal, inserted before the first record, and found.
  StringInput in(loading + "2\npw\n1\n0\nS2 7\xE2\x82\xAC\n0\n80\n4\n1\n1\nS2\n5\n4\n");
  StringOutput utf8Terminal;
  NoTerminal keys;
  GbkTextCodec codec(kUtf8);
  {
    GbkOutput layer(utf8Terminal, kUtf8);
    ASSERT_EQ(runProgram({in, layer, keys, heapNodeAllocator(), systemFileSystem(), &codec}), 0);
  }
  const std::string& out = utf8Terminal.text;
  EXPECT_NE(out.find("\n1\tS\xE2\x82\xAC\t5\xE2\x82\xAC\t\xE7\x94\xB7\t90\n"), std::string::npos)
      << out;
  EXPECT_NE(out.find("student name\n1\tS2\t7\xE2\x82\xAC\t\xE5\xA5\xB3\t80\n"), std::string::npos)
      << out;
}

}  // namespace
}  // namespace mis::test
