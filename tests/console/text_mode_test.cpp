// Text mode as the Windows build has it: CR LF in and out, Ctrl-Z ends the
// input, and the console above sees only line feeds.
#include "console/text_mode.h"

#include <gtest/gtest.h>

#include <vector>

#include "datagen.h"
#include "support/files.h"
#include "support/session.h"

namespace mis::test {
namespace {

std::string readAll(InputSource& in) {
  std::string all;
  std::vector<char> block(64);
  for (long n; (n = in.read(block.data(), block.size())) > 0;) {
    all.append(block.data(), static_cast<size_t>(n));
  }
  return all;
}

TEST(TextMode, CrLfComingInIsOneLineEnd) {
  struct Case {
    std::string in;
    std::string seen;
  } cases[] = {
      {"1\r\nclass.dat\r\n", "1\nclass.dat\n"},
      {"plain\nlines\n", "plain\nlines\n"},
      {"a\rb\r\n", "a\rb\n"},               // a CR alone is a character
      {"\r\r\n\r", "\r\n\r"},               // also at the very end
      {"a\r\nb\x1a\r\nnever\r\n", "a\nb"},  // Ctrl-Z ends the input
      {"\x1a", ""},
  };
  for (const Case& c : cases) {
    // Reads of one byte cut every CR LF in two.
    for (size_t chunk : {1, 2, 3, 64}) {
      StringInput raw(c.in, chunk);
      TextModeInput in(raw);
      EXPECT_EQ(readAll(in), c.seen) << testing::PrintToString(c.in) << " in reads of " << chunk;
    }
  }
}

TEST(TextMode, LineFeedsGoOutAsCrLf) {
  StringOutput raw;
  TextModeOutput out(raw);
  out.write("Total: 1");
  out.write("\n\n***\n");
  EXPECT_EQ(raw.text, "Total: 1\r\n\r\n***\r\n");
}

// A whole session typed with CR LF shows what it shows with line feeds, line
// for line: file names and passwords are read without the CR.
TEST(TextMode, SessionInCrLfIsTheSameSession) {
  TempDir dir;
  datagen::writeDataFile(dir.file("my class.dat"), {datagen::record(1, "S1", "Li", true, 87),
                                                    datagen::record(2, "S2", "Wu", false, 93)});
  std::string typed = "2\n" + dir.file("my class.dat") +
                      "\npass word\npass word\n0\n1\n1\nWu\n4\n" + dir.file("out") +
                      "\n5\n3\npass word\n1\nnew\nnew\n3\n4\n";
  Session lf = runSession(typed);
  ASSERT_EQ(lf.status, 0);
  ASSERT_NE(lf.out.find("Total: 2\n"), std::string::npos);

  StringInput raw(withCrLf(typed), 5);
  TextModeInput in(raw);
  StringOutput shown;
  TextModeOutput out(shown);
  NoTerminal terminal;
  EXPECT_EQ(runProgram({in, out, terminal, heapNodeAllocator(), systemFileSystem()}), 0);
  EXPECT_EQ(shown.text, withCrLf(lf.out));
}

}  // namespace
}  // namespace mis::test
