// The GBK console on a terminal of another character set: the conversions
// in-process, then the real binary through a pipe in a UTF-8 locale.
#include "console/codepage.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/fixture.h"
#include "support/process.h"

namespace mis::test {
namespace {

using datagen::record;

// The same texts in GBK and in UTF-8.
const std::string kZhangWeiGbk = "\xD5\xC5\xCE\xB0";           // 张伟
const std::string kZhangWeiUtf8 = "\xE5\xBC\xA0\xE4\xBC\x9F";  // 张伟
const std::string kLiNaGbk = "\xC0\xEE\xC4\xC8";               // 李娜
const std::string kLiNaUtf8 = "\xE6\x9D\x8E\xE5\xA8\x9C";      // 李娜
const std::string kWangUtf8 = "\xE7\x8E\x8B";                  // 王
const std::string kMaleUtf8 = "\xE7\x94\xB7\t";                // 男 and its tab
const std::string kFemaleUtf8 = "\xE5\xA5\xB3\t";              // 女 and its tab
const std::string kEmojiUtf8 = "\xF0\x9F\x98\x80";             // not in GBK

// Keeps every write apart, to see how the output is cut.
class Writes : public OutputSink {
 public:
  void write(std::string_view bytes) override { chunks.emplace_back(bytes); }
  std::string text() const {
    std::string all;
    for (const std::string& c : chunks) all += c;
    return all;
  }
  std::vector<std::string> chunks;
};

// What the terminal receives for `chunks` written one after the other.
std::string shown(const std::vector<std::string>& chunks) {
  Writes terminal;
  {
    GbkOutput out(terminal, "UTF-8");
    EXPECT_TRUE(out.ok());
    for (const std::string& c : chunks) out.write(c);
  }
  return terminal.text();
}

TEST(GbkOutput, ConvertsToTheTerminalsSet) {
  struct Case {
    std::vector<std::string> chunks;
    std::string expected;
  };
  const Case cases[] = {
      {{"Total: 3\n"}, "Total: 3\n"},
      {{"1\tS1\t" + kZhangWeiGbk + "\t\xC4\xD0\t87\n"},
       "1\tS1\t" + kZhangWeiUtf8 + "\t" + kMaleUtf8 + "87\n"},
      {{"\xC5\xAE\t"}, kFemaleUtf8},
      // A character cut by the end of a buffer.
      {{"a\xC4", "\xD0\tb"}, "a" + kMaleUtf8 + "b"},
      {{"\xC4", "\xD0", "\xC5", "\xAE\t"}, kMaleUtf8.substr(0, 3) + kFemaleUtf8},
      // Bytes that are not GBK: one "?" each, and the text after them is intact.
      {{"X\xFF\xC4\t9\n"}, "X??\t9\n"},
      {{"a\xC4", "\tb"}, "a?\tb"},
      // The shape of a character, but none is there: both bytes are its.
      {{"\xA1\x40|"}, "??|"},
      {{"end\xC4"}, "end?"},  // cut off for good
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shown(c.chunks), c.expected) << ::testing::PrintToString(c.chunks);
  }
}

TEST(GbkOutput, EveryCutGivesTheSameText) {
  const std::string text = "3\tS3\t" + kLiNaGbk + "\t\xC5\xAE\t70\nX\xFF\xC4\t" + kZhangWeiGbk;
  const std::string whole = shown({text});
  EXPECT_EQ(whole, "3\tS3\t" + kLiNaUtf8 + "\t" + kFemaleUtf8 + "70\nX??\t" + kZhangWeiUtf8);
  for (size_t cut = 0; cut <= text.size(); ++cut) {
    EXPECT_EQ(shown({text.substr(0, cut), text.substr(cut)}), whole) << "cut at " << cut;
  }
}

TEST(GbkOutput, BlocksLeaveWhole) {
  // A console block of record lines goes out in one write; text larger than
  // the conversion's room still arrives complete and in order.
  std::string block;
  std::string expected;
  while (block.size() < (1 << 16)) {
    block += "1\tS00000001\t" + kZhangWeiGbk + "\t\xC4\xD0\t87\n";
    expected += "1\tS00000001\t" + kZhangWeiUtf8 + "\t" + kMaleUtf8 + "87\n";
  }
  Writes terminal;
  GbkOutput out(terminal, "UTF-8");
  out.write(block);
  EXPECT_EQ(terminal.chunks.size(), 1u);
  EXPECT_EQ(terminal.text(), expected);

  std::string large;
  for (int i = 0; i < 100000; ++i) large += "\xC4\xD0";
  terminal.chunks.clear();
  out.write(large);
  std::string males;
  for (int i = 0; i < 100000; ++i) males += kMaleUtf8.substr(0, 3);
  EXPECT_EQ(terminal.text(), males);
}

TEST(GbkTextCodec, TypedTextBecomesGbkOrIsRefused) {
  GbkTextCodec codec("UTF-8");
  ASSERT_TRUE(codec.ok());
  struct Case {
    std::string typed;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"Li", "Li"},
      {kZhangWeiUtf8, kZhangWeiGbk},
      {kEmojiUtf8, std::nullopt},
      {"a\xFF", std::nullopt},
      {kZhangWeiUtf8.substr(0, 4), std::nullopt},  // cut inside a character
      {kLiNaUtf8, kLiNaGbk},                       // a refusal leaves nothing behind
  };
  for (const Case& c : cases) {
    EXPECT_EQ(codec.toRecordText(c.typed), c.expected) << ::testing::PrintToString(c.typed);
  }
}

TEST(ConsoleCodepage, ConvertsOnlyWhereTheBytesWouldNotShow) {
  StringOutput terminal;
  for (const char* unchanged :
       {"ANSI_X3.4-1968", "C", "POSIX", "GBK", "GB2312", "gb18030", "NO-SUCH-SET"}) {
    ConsoleCodepage codepage = openConsoleCodepage(terminal, unchanged);
    EXPECT_EQ(codepage.output, nullptr) << unchanged;
    EXPECT_EQ(codepage.codec, nullptr) << unchanged;
  }
  for (const char* converted : {"UTF-8", "ISO-8859-1"}) {
    ConsoleCodepage codepage = openConsoleCodepage(terminal, converted);
    EXPECT_NE(codepage.output, nullptr) << converted;
    EXPECT_NE(codepage.codec, nullptr) << converted;
  }
}

TEST(Utf8Terminal, CraftedFieldsShowAsTextThere) {
  // Where the output is converted, control bytes in a field become "?" too.
  TempDir dir;
  datagen::writeDataFile(dir.file("c.dat"), {record(1, "\x1b]0;x\a", kZhangWeiGbk, true, 87),
                                             record(2,
                                                    "\x9b"
                                                    "2J",
                                                    "X\xFF\xC4\x1b[8m", false, 50)});
  StringInput in("2\n" + dir.file("c.dat") + "\npw\npw\n4\n");
  StringOutput terminal;
  NoTerminal keys;
  GbkTextCodec codec("UTF-8");
  {
    GbkOutput out(terminal, "UTF-8");
    EXPECT_EQ(runProgram({in, out, keys, heapNodeAllocator(), systemFileSystem(), &codec}), 0);
  }
  EXPECT_NE(terminal.text.find(kAskFile + "1\t?]0;x?\t" + kZhangWeiUtf8 + "\t" + kMaleUtf8 +
                               "87\n2\t?2J\tX???[8m\t" + kFemaleUtf8 + "50\n\nReading complete!"),
            std::string::npos)
      << terminal.text;
}

// The real binary in a UTF-8 locale.
ProcessResult runUtf8(const std::string& dir, const std::string& input,
                      const char* locale = "LC_ALL=C.UTF-8") {
  ProcessOptions options;
  options.cwd = dir;
  options.env = {locale};
  return runMis(input, options);
}

const std::vector<Data> kClass = {record(1, "S1", kZhangWeiGbk, true, 87),
                                  record(2, "S2", "Wu", false, 93),
                                  record(3, "S3", "X\xFF\xC4", true, 50)};

TEST(Utf8Terminal, LinkedStoreShowsTakesAndWritesGbk) {
  TempDir dir;
  // File names are the locale's bytes and are never converted.
  const std::string classFile = kLiNaUtf8 + ".dat";
  datagen::writeDataFile(dir.file(classFile), kClass);
  const std::string input = "2\n" + classFile +
                            "\npw\npw\n"
                            // Search by a name typed in UTF-8, after an emoji
                            // that GBK cannot hold.
                            "1\n1\n" +
                            kEmojiUtf8 + "\n" + kZhangWeiUtf8 +
                            "\n5\n"
                            // Insert: five characters and an emoji are refused, four fit.
                            "2\npw\n1\n3\nS4\n" +
                            kZhangWeiUtf8 + kLiNaUtf8 + kWangUtf8 + "\n" + kEmojiUtf8 + "\n" +
                            kZhangWeiUtf8 + kLiNaUtf8 +
                            "\n0\n66\n4\n"
                            // Write the chain out under a UTF-8 name.
                            "1\n4\n" +
                            kZhangWeiUtf8 + ".dat\n5\n4\n";
  ProcessResult r = runUtf8(dir.path(), input);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.err, "");

  const std::string zhangWeiLine = "1\tS1\t" + kZhangWeiUtf8 + "\t" + kMaleUtf8 + "87\n";
  EXPECT_NE(r.out.find(kAskFile + zhangWeiLine + "2\tS2\tWu\t" + kFemaleUtf8 + "93\n" +
                       "3\tS3\tX??\t" + kMaleUtf8 + "50\n\nReading complete!"),
            std::string::npos)
      << r.out;
  const std::string ask = "Please input the student number or student name\n";
  EXPECT_NE(r.out.find(ask + kError + ask + zhangWeiLine), std::string::npos);
  EXPECT_NE(r.out.find("Number:\nName:\n" + kError + "Name:\n" + kError +
                       "Name:\nGender (1 for male, 0 for female):\nScore:\nInput complete!\n"),
            std::string::npos);
  EXPECT_EQ(readFile(dir.file(kZhangWeiUtf8 + ".dat")),
            datagen::encode({kClass[0], kClass[1], kClass[2],
                             record(4, "S4", kZhangWeiGbk + kLiNaGbk, false, 66)}));
}

TEST(Utf8Terminal, TextExportKeepsGbkBytes) {
  TempDir dir;
  datagen::writeDataFile(dir.file("class.dat"), kClass);
  const std::string input = "1\nclass.dat\npw\npw\n1\n4\nout\n5\n4\n";
  ProcessResult utf8 = runUtf8(dir.path(), input);
  EXPECT_EQ(utf8.exitCode, 0);
  const std::string exported = readFile(dir.file("out.txt"));
  EXPECT_NE(exported.find(kZhangWeiGbk + "\t\xC4\xD0\t"), std::string::npos) << exported;
  EXPECT_NE(exported.find("\xC5\xAE\t"), std::string::npos) << exported;
  ProcessResult c = runUtf8(dir.path(), input, "LC_ALL=C");
  EXPECT_EQ(c.exitCode, 0);
  EXPECT_EQ(readFile(dir.file("out.txt")), exported) << "the same file in either locale";
}

}  // namespace
}  // namespace mis::test
