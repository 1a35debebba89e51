// Exports that fail on the way, over the file system in memory: the error
// line, the earlier file kept, no temporary left, and the records still there.
#include <gtest/gtest.h>

#include "support/fixture.h"

namespace mis::test {
namespace {

using Op = FakeFileSystem::Op;

TEST(ExportFaults, EarlierFileKeptAndRecordsStillThere) {
  struct Case {
    Op op;
    const char* line;
  };
  const Case cases[] = {
      {Op::CreateTemporary, "\aERR: Fail to create the file.\n"},
      {Op::Write, "\aERR: Fail to write the file.\n"},
      {Op::Sync, "\aERR: Fail to write the file.\n"},
      {Op::Rename, "\aERR: Fail to write the file.\n"},
  };
  std::vector<Data> records = datagen::randomRecords(3);
  for (const Case& c : cases) {
    for (Structure st : kBothStructures) {
      FakeFixture f(records);
      std::string target = st == Structure::Sequential ? "out.txt" : "out";
      // Where no temporary can be made, an earlier file is written in place:
      // here there is none.
      if (c.op != Op::CreateTemporary) f.files.put(target, "EARLIER");
      f.files.fail(c.op);
      Driven d = f.run(st, "1\n4\nout\n" + kListEverything + "5\n4\n");
      EXPECT_EQ(d.out, studentListText() + "Please input the name of the file:\n" + c.line +
                           listing(records) + studentListText() + mainMenuText())
          << name(st) << " " << static_cast<int>(c.op);
      std::vector<std::string> names = {"data.dat"};
      if (c.op != Op::CreateTemporary) names.push_back(target);
      EXPECT_EQ(f.files.names(), names) << name(st) << " " << static_cast<int>(c.op);
      if (c.op != Op::CreateTemporary) {
        EXPECT_EQ(f.files.bytes(target), "EARLIER");
      }
      EXPECT_EQ(f.files.openFiles(), 0u);
    }
  }
}

// A file with two names is written in place: a failed write is the same
// error line, over the earlier bytes written back; where even they cannot go
// back, one more line says where they are.
TEST(ExportFaults, AFailedWriteInPlaceSaysWhereTheEarlierBytesAre) {
  std::vector<Data> records = datagen::randomRecords(3);
  const std::string failed = "\aERR: Fail to write the file.\n";
  for (Structure st : kBothStructures) {
    std::string target = st == Structure::Sequential ? "out.txt" : "out";
    for (bool restored : {true, false}) {
      FakeFixture f(records);
      f.files.put(target, "EARLIER");
      f.files.link(target, "other");
      // The first sync is the backup's.
      if (restored) {
        f.files.fail(Op::Sync, 2);
      } else {
        f.files.failFrom(Op::Sync, 2);
      }
      Driven d = f.run(st, "1\n4\nout\n5\n4\n");
      std::string lines = restored
                              ? failed
                              : failed + "\aERR: The file may be cut; its earlier bytes are in " +
                                    target + ".mis-backup.\n";
      EXPECT_EQ(d.out, studentListText() + "Please input the name of the file:\n" + lines +
                           studentListText() + mainMenuText())
          << name(st);
      EXPECT_EQ(f.files.bytes(restored ? "other" : target + ".mis-backup"), "EARLIER") << name(st);
      EXPECT_EQ(f.files.openFiles(), 0u);
    }
  }
}

// Records loaded only in part (memory ran out, the table was full) never
// replace the file they came from, under any of its names; any other file
// takes them, and a file loaded whole is replaced as always.
TEST(ExportFaults, APartlyLoadedStoreNeverReplacesItsFile) {
  const std::string bytes = datagen::encode(datagen::randomRecords(201));
  const std::string kept = "\aERR: Only part of this file was loaded; it stays as it was.\n";
  const struct {
    Structure structure;
    const char* loaded;
    long failingNode;  // the first node that cannot be had; 0: none
    const char* typed;
    const char* target;  // what the export writes
    size_t written;      // the records it then holds; 0: nothing written
  } cases[] = {
      // The head node and two records.
      {Structure::Linked, "class.dat", 4, "class.dat", "class.dat", 0},
      {Structure::Linked, "class.dat", 4, "other", "other", 0},
      {Structure::Linked, "class.dat", 4, "alias", "class.dat", 0},
      {Structure::Linked, "class.dat", 4, "copy.dat", "copy.dat", 2},
      {Structure::Linked, "class.dat", 0, "class.dat", "class.dat", 201},
      // The table takes 200 of the 201; its export is NAME.txt.
      {Structure::Sequential, "class.txt", 0, "class", "class.txt", 0},
  };
  for (const auto& c : cases) {
    FakeFileSystem files;
    files.put(c.loaded, bytes);
    files.link(c.loaded, "other");
    files.symlink(c.loaded, "alias");
    TestNodes nodes = c.failingNode ? TestNodes::failingFrom(c.failingNode) : TestNodes();
    Driven d = afterFirstMenu(
        runSession(loadAnswers(c.structure, c.loaded) + "1\n4\n" + c.typed + "\n5\n4\n", nodes,
                   nullptr, files));
    std::string where = std::string(name(c.structure)) + ", " + c.typed;
    EXPECT_EQ(d.out, studentListText() + "Please input the name of the file:\n" +
                         (c.written ? "Complete!\n" : kept) + studentListText() + mainMenuText())
        << where;
    EXPECT_EQ(files.bytes(c.loaded), bytes) << where;
    EXPECT_EQ(files.bytes(c.target), c.written ? bytes.substr(0, 28 * c.written) : bytes) << where;
  }
}

TEST(ExportFaults, ExportsOfBothStoresThroughTheFileSystem) {
  std::vector<Data> records = datagen::randomRecords(5);
  FakeFixture f(records);
  Driven text = f.run(Structure::Sequential, "1\n4\nreport\n5\n4\n");
  Driven data = f.run(Structure::Linked, "1\n4\ncopy.dat\n5\n4\n");
  const std::string done = studentListText() + "Please input the name of the file:\nComplete!\n" +
                           studentListText() + mainMenuText();
  EXPECT_EQ(text.out, done);
  EXPECT_EQ(data.out, done);
  std::string lines;
  for (const Data& r : records) {
    char line[kRecordLineMax];
    lines.append(line, formatRecordLine(r, line));
  }
  // The text export's lines end the system's way.
  EXPECT_EQ(f.files.bytes("report.txt"), kTextLineEnd == "\n" ? lines : withCrLf(lines));
  EXPECT_EQ(f.files.bytes("copy.dat"), datagen::encode(records));
}

}  // namespace
}  // namespace mis::test
