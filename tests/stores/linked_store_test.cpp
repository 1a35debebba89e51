// What only the linked store does: grow without limit, survive failed
// allocations, release its chain, and write a data file back byte for byte.
#include <gtest/gtest.h>

#include <cstring>

#include "support/fixture.h"

namespace mis::test {
namespace {

using datagen::record;

TEST(LinkedStore, AllocationFailureAtLoadingKeepsWhatWasPlaced) {
  Fixture f(datagen::randomRecords(5));
  TestNodes nodes = TestNodes::failingFrom(4);  // the head and two records, then nothing
  // A loading cut short by lack of memory still leads into a normal session, so the password and
  // menu input goes on as usual.
  Session s = runSession(f.load(Structure::Linked) + "1\n3\n5\n4\n", nodes);
  EXPECT_EQ(s.status, 0);
  std::vector<Data> records = datagen::randomRecords(5);
  char a[kRecordLineMax], b[kRecordLineMax];
  std::string lines = std::string(a, formatRecordLine(records[0], a)) +
                      std::string(b, formatRecordLine(records[1], b));
  // Only the text before the password prompt is compared, which is the loading itself. The error
  // comes after the two placed records, and the total counts those two rather than the five in the
  // file.
  EXPECT_EQ(s.out.substr(0, s.out.find(kSetPassword)),
            bannerText() + kChoseLinked + kAskFile + lines +
                "\aERR: Not enough space\n\nReading complete!\nTotal: 2\n");
  EXPECT_EQ(nodes.live(), 0) << "every node freed at the end";
}

// The refusal comes straight after the position, before any field is asked for, so the next input,
// 4, is already a menu choice. The search for scores 0 to 100 then shows the one record unchanged.
TEST(LinkedStore, AllocationFailureAtInsertionChangesNothing) {
  Fixture f({record(1, "S1", "a", true, 50)});
  TestNodes nodes = TestNodes::failingFrom(3);  // head and one record
  Driven d = f.run(Structure::Linked, "2\npw\n1\n1\n4\n1\n2\n0\n100\n5\n4\n", nodes);
  EXPECT_EQ(d.out, kAskPassword + managerListText() +
                       "Where do you want to insert? (0 means before the first data, etc.)\n"
                       "\aERR: Not enough space\n" +
                       managerListText() + mainMenuText() + studentListText() +
                       "Input the beginning score:\nInput the ending score:\n" +
                       line(1, "S1", "a", true, 50) + "Total: 1" + studentListText() +
                       mainMenuText());
}

// The head node is allocated before the file name is asked for, so the input has no file name for
// the linked attempt. The sequential store then loads although every node allocation fails, as it
// takes none.
TEST(LinkedStore, NoHeadNodeMeansBackToTheChoice) {
  Fixture f({record(1, "S1", "a", true, 50)});
  TestNodes nodes = TestNodes::failingFrom(1);
  Session s = runSession(
      answerFor(Structure::Linked) + "\n" + f.load(Structure::Sequential) + "4\n", nodes);
  EXPECT_EQ(s.status, 0);
  EXPECT_EQ(s.out, bannerText() + kChoseLinked + "\aERR: Not enough space\n" + bannerText() +
                       kChoseSequential + loadedText(line(1, "S1", "a", true, 50), 1) +
                       mainMenuText());
}

// The second loading uses no nodes, so any still live at the end would belong to the first chain.
TEST(LinkedStore, InitializeReleasesEveryNodeBeforeTheChoice) {
  Fixture f(datagen::randomRecords(50));
  TestNodes nodes;
  // Linked, then initialise, then sequential: nothing of the chain is left.
  Session s = runSession(
      f.load(Structure::Linked) + "3\npw\n2\n" + f.load(Structure::Sequential) + "4\n", nodes);
  EXPECT_EQ(s.status, 0);
  EXPECT_EQ(nodes.live(), 0);
}

// Position 300 is behind the last record, so the new one gets serial 301, past the 200 that the
// sequential table holds.
TEST(LinkedStore, MoreThan200RecordsAndNoLimitOnInsertion) {
  Fixture f(datagen::randomRecords(300));
  Driven d = f.run(Structure::Linked, "2\npw\n1\n300\nS9 z\n1\n77\n4\n1\n1\nz\n5\n4\n");
  EXPECT_NE(d.out.find("Input complete!"), std::string::npos);
  EXPECT_NE(d.out.find(line(301, "S9", "z", true, 77)), std::string::npos);
}

TEST(LinkedStore, ExportGivesBackTheSameBytes) {
  // Records with no zero byte in a field and junk after the zero byte.
  std::vector<Data> records = datagen::randomRecords(3);
  std::memset(records[0].sStuNum, 'N', 11);
  std::memset(records[0].sStuName, '\xB0', 10);
  // The literal has nine characters and its closing zero, which makes exactly the ten bytes of the
  // field. An export that copied only the text up to the first zero would lose the junk.
  std::memcpy(records[1].sStuName, "ab\0junk!!", 10);
  // Neither 255 nor the lowest 16-bit score is a normal value. Turning the gender into 0 or 1, or
  // checking the score's range, would change the bytes.
  records[2].bGender = 255;
  records[2].siCScore = -32768;
  Fixture f(records);
  const std::string original = readFile(f.file("data.dat"));
  Driven d = f.run(Structure::Linked, "1\n4\n" + f.file("copy.dat") + " rest\n5\n4\n");
  EXPECT_EQ(d.out, studentListText() + "Please input the name of the file:\nComplete!\n" +
                       studentListText() + mainMenuText());
  EXPECT_EQ(readFile(f.file("copy.dat")), original);

  // The copy loads in the sequential store with the same record lines.
  Session s = runSession("1\n" + f.file("copy.dat") + "\npw\npw\n4\n");
  std::string lines;
  for (const Data& r : records) {
    char text[kRecordLineMax];
    lines.append(text, formatRecordLine(r, text));
  }
  // The prompt, the lines and the total are searched for as one piece, so a missing, extra or
  // altered record line fails the test.
  EXPECT_NE(s.out.find(kAskFile + lines + "\nReading complete!\nTotal: 3\n"), std::string::npos);
}

TEST(LinkedStore, ExportOfAnEmptyChainAndEditedRecords) {
  Fixture f({});
  // The first export runs on a chain with only its head node, which must not reach the file.
  // Position 0 is the one place an empty chain accepts, and the record inserted there gets serial
  // 1, as the second export shows.
  Driven d = f.run(Structure::Linked, "1\n4\n" + f.file("empty.dat") +
                                          "\n5\n2\npw\n1\n0\nS1 "
                                          "Li\n1\n87\n4\n1\n4\n" +
                                          f.file("one.dat") + "\n5\n4\n");
  EXPECT_EQ(d.status, 0);
  EXPECT_EQ(readFile(f.file("empty.dat")), "");
  EXPECT_EQ(readFile(f.file("one.dat")), datagen::encode({record(1, "S1", "Li", true, 87)}));
}

// A chain this long would overflow the stack if it were released by one recursive call per node.
// The first chain goes at "3-Initialize" and the second at the exit, so both ways of releasing are
// run.
TEST(LinkedStore, MillionRecordsLoadReleaseAndExit) {
  TempDir dir;
  // Without the data file the session would fail in misleading ways, so the test stops here.
  ASSERT_TRUE(datagen::writeRandomDataFile(dir.file("big.dat"), 1000000));
  TestNodes nodes;
  Session s = runSession("2\n" + dir.file("big.dat") + "\npw\npw\n3\npw\n2\n2\n" +
                             dir.file("big.dat") + "\npw\npw\n4\n",
                         nodes);
  EXPECT_EQ(s.status, 0);
  EXPECT_NE(s.out.find("Total: 1000000\n"), std::string::npos);
  EXPECT_EQ(nodes.live(), 0);
}

}  // namespace
}  // namespace mis::test
