// The loading procedure on odd files, for both stores.
#include <gtest/gtest.h>

#include <fstream>

#include "datagen.h"
#include "support/process.h"
#include "support/session.h"

namespace mis::test {
namespace {

// The whole input of a session: the store (1 sequential, 2 linked), the data file, the password
// and its confirmation, then 4 to leave the main menu.
std::string loadAndExit(int structure, const std::string& file) {
  return std::to_string(structure) + "\n" + file + "\npw\npw\n4\n";
}

TEST(Loading, SizesOfFiles) {
  TempDir dir;
  // A record takes 28 bytes, so this is 56 bytes and its first 28 are the first record alone. The
  // cases cut it or add to it to leave an incomplete record at the end.
  std::string two = datagen::encode({datagen::record(1, "A", "a", true, 1),
                                     datagen::record(2, "B", "b", false, 2)});
  struct Case {
    std::string bytes;
    std::string lines;
    int total;
  };
  const Case cases[] = {
      {"", "", 0},
      {two.substr(0, 28) + "xy", line(1, "A", "a", true, 1), 1},  // 30 bytes: one record
      {two, line(1, "A", "a", true, 1) + line(2, "B", "b", false, 2), 2},
      {two + std::string(27, 'z'), line(1, "A", "a", true, 1) + line(2, "B", "b", false, 2), 2},
  };
  for (const Case& c : cases) {
    writeFile(dir.file("f.dat"), c.bytes);
    for (int structure : {1, 2}) {
      Session s = runSession(loadAndExit(structure, dir.file("f.dat")));
      EXPECT_EQ(s.status, 0);
      // The output is compared whole, so an extra message about the leftover bytes would fail as
      // well. Apart from the line that confirms the choice, both stores must print the same.
      EXPECT_EQ(s.out, bannerText() + (structure == 1 ? kChoseSequential : kChoseLinked) +
                           loadedText(c.lines, c.total) + mainMenuText())
          << c.bytes.size() << " bytes, structure " << structure;
    }
  }
}

TEST(Loading, SequentialStopsAfter200Records) {
  TempDir dir;
  datagen::writeRandomDataFile(dir.file("big.dat"), 250);
  Session s = runSession(loadAndExit(1, dir.file("big.dat")));
  EXPECT_EQ(s.status, 0);
  // Must give the same records as the file written above, as the expected lines are made from
  // them.
  std::vector<Data> records = datagen::randomRecords(250);
  std::string lines;
  for (int i = 0; i < 200; ++i) {
    char text[kRecordLineMax];
    // formatRecordLine returns the length of the line, and append takes just that many bytes, so
    // the text needs no closing zero.
    lines.append(text, formatRecordLine(records[static_cast<size_t>(i)], text));
  }
  // The message comes once, after the 200th line, and loading then goes on as usual to the total
  // and the password.
  EXPECT_EQ(s.out, bannerText() + kChoseSequential + kAskFile + lines +
                       "\aERR: Data is full, the rest of the file was not read.\n"
                       "\nReading complete!\nTotal: 200\n" +
                       kSetPassword + kInitialized + mainMenuText());
  // Exactly 200 records load without the message.
  writeFile(dir.file("full.dat"), datagen::encode(datagen::randomRecords(200)));
  Session full = runSession(loadAndExit(1, dir.file("full.dat")));
  EXPECT_EQ(full.out.find("Data is full"), std::string::npos);
  EXPECT_NE(full.out.find("Total: 200\n"), std::string::npos);
}

TEST(Loading, SmallerFileAfterLargerShowsOnlyItsRecords) {
  TempDir dir;
  datagen::writeRandomDataFile(dir.file("big.dat"), 5);
  datagen::writeDataFile(dir.file("one.dat"), {datagen::record(9, "N", "n", true, 50)});
  // Load five, initialise again, load one, score search 0..100 lists one.
  Session s = runSession("1\n" +
                         dir.file("big.dat") + "\npw\npw\n3\npw\n2\n1\n" + dir.file("one.dat") +
                         "\npw\npw\n1\n2\n0\n100\n5\n4\n");
  EXPECT_EQ(s.status, 0);
  // The one line must follow the prompt directly and the total come right after it, so a record
  // left from the first five with a score in the range would break the match.
  EXPECT_NE(s.out.find("Input the ending score:\n" + line(9, "N", "n", true, 50) + "Total: 1" +
                       separatorText()),
            std::string::npos);
}

TEST(Loading, NamesWithSpacesAndNonRegularFiles) {
  TempDir dir;
  datagen::writeDataFile(dir.file("my class.dat"), {datagen::record(1, "A", "a", true, 1)});
  Session s = runSession(loadAndExit(2, dir.file("my class.dat")));
  EXPECT_NE(s.out.find("Total: 1\n"), std::string::npos);
  // A folder or a device is no data file; the question comes again.
  Session odd = runSession("2\n" + dir.path() + "\n/dev/zero\n" + dir.file("my class.dat") +
                           "\npw\npw\n4\n");
  EXPECT_EQ(odd.status, 0);
  // The position found is just past the banner and the choice, so nothing may come before the
  // first question, and both refusals must precede any record.
  EXPECT_EQ(odd.out.find(kAskFile + "\aERR: Cannot open the file, try again.\n" + kAskFile +
                         "\aERR: Cannot open the file, try again.\n" + kAskFile + line(1, "A", "a", true, 1)),
            bannerText().size() + kChoseLinked.size());
}

}  // namespace
}  // namespace mis::test
