// The loading procedure on odd files, for both stores.
#include "dialogs/loading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>

#include "datagen.h"
#include "stores/node_arena.h"
#include "support/fake_file_system.h"
#include "support/files.h"
#include "support/session.h"

namespace mis::test {
namespace {

std::string loadAndExit(Structure structure, const std::string& file) {
  return answerFor(structure) + "\n" + file + "\npw\npw\n4\n";
}

TEST(Loading, SizesOfFiles) {
  TempDir dir;
  std::string two = datagen::encode(
      {datagen::record(1, "A", "a", true, 1), datagen::record(2, "B", "b", false, 2)});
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
    for (Structure structure : kBothStructures) {
      Session s = runSession(loadAndExit(structure, dir.file("f.dat")));
      EXPECT_EQ(s.status, 0);
      EXPECT_EQ(s.out, bannerText() + chosenText(structure) + loadedText(c.lines, c.total) +
                           mainMenuText())
          << c.bytes.size() << " bytes, " << name(structure);
    }
  }
}

TEST(Loading, SequentialStopsAfter200Records) {
  TempDir dir;
  datagen::writeRandomDataFile(dir.file("big.dat"), 250);
  Session s = runSession(loadAndExit(Structure::Sequential, dir.file("big.dat")));
  EXPECT_EQ(s.status, 0);
  std::vector<Data> records = datagen::randomRecords(250);
  std::string lines;
  for (int i = 0; i < 200; ++i) {
    char text[kRecordLineMax];
    lines.append(text, formatRecordLine(records[static_cast<size_t>(i)], text));
  }
  EXPECT_EQ(s.out, bannerText() + kChoseSequential + kAskFile + lines +
                       "\aERR: Data is full, the rest of the file was not read.\n"
                       "\nReading complete!\nTotal: 200\n" +
                       kSetPassword + kInitialized + mainMenuText());
  // Exactly 200 records load without the message.
  writeFile(dir.file("full.dat"), datagen::encode(datagen::randomRecords(200)));
  Session full = runSession(loadAndExit(Structure::Sequential, dir.file("full.dat")));
  EXPECT_EQ(full.out.find("Data is full"), std::string::npos);
  EXPECT_NE(full.out.find("Total: 200\n"), std::string::npos);
}

TEST(Loading, SmallerFileAfterLargerShowsOnlyItsRecords) {
  TempDir dir;
  datagen::writeRandomDataFile(dir.file("big.dat"), 5);
  datagen::writeDataFile(dir.file("one.dat"), {datagen::record(9, "N", "n", true, 50)});
  // Load five, initialise again, load one, score search 0..100 lists one.
  Session s = runSession("1\n" + dir.file("big.dat") + "\npw\npw\n3\npw\n2\n1\n" +
                         dir.file("one.dat") + "\npw\npw\n1\n2\n0\n100\n5\n4\n");
  EXPECT_EQ(s.status, 0);
  EXPECT_NE(s.out.find("Input the ending score:\n" + line(9, "N", "n", true, 50) + "Total: 1" +
                       separatorText()),
            std::string::npos);
}

TEST(Loading, NamesWithSpacesAndNonRegularFiles) {
  TempDir dir;
  datagen::writeDataFile(dir.file("my class.dat"), {datagen::record(1, "A", "a", true, 1)});
  Session s = runSession(loadAndExit(Structure::Linked, dir.file("my class.dat")));
  EXPECT_NE(s.out.find("Total: 1\n"), std::string::npos);
  // A folder or a device is no data file; the question comes again.
  Session odd =
      runSession("2\n" + dir.path() + "\n/dev/zero\n" + dir.file("my class.dat") + "\npw\npw\n4\n");
  EXPECT_EQ(odd.status, 0);
  EXPECT_EQ(odd.out.find(kAskFile + "\aERR: Cannot open the file, try again.\n" + kAskFile +
                         "\aERR: Cannot open the file, try again.\n" + kAskFile +
                         line(1, "A", "a", true, 1)),
            bannerText().size() + kChoseLinked.size());
}

TEST(Loading, AFileThatCannotBeReadIsAskedAgain) {
  FakeFileSystem files;
  files.put("bad.dat", datagen::encode(datagen::randomRecords(3)));
  files.put("one.dat", datagen::encode({datagen::record(1, "A", "a", true, 1)}));
  for (Structure structure : kBothStructures) {
    files.fail(FakeFileSystem::Op::Read);
    Session s = runSession(answerFor(structure) + "\nbad.dat\none.dat\npw\npw\n4\n",
                           heapNodeAllocator(), nullptr, files);
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(s.out, bannerText() + chosenText(structure) + kAskFile +
                         "\aERR: Cannot open the file, try again.\n" +
                         loadedText(line(1, "A", "a", true, 1), 1) + mainMenuText());
    EXPECT_EQ(files.openFiles(), 0u);
  }
}

// The system's blocks, handed out full of bytes that are no node: nothing
// may take a fresh block's zero bytes for the end of a chain.
class DirtyChunks : public ChunkSource {
 public:
  void* allocate() override {
    void* block = systemChunks().allocate();
    if (block != nullptr) std::memset(block, 0xA5, kBytes);
    return block;
  }
  void release(void* block) override { systemChunks().release(block); }
};

// A read that fails after a block of records was placed and listed: what
// was placed is dropped, from the arena as from single nodes, and the
// question comes again. (The table is full long before a second block.)
TEST(Loading, AReadFailingAfterTheFirstBlockDropsWhatWasPlaced) {
  FakeFileSystem files;
  files.put("bad.dat", datagen::encode(datagen::randomRecords(5000)));
  files.put("one.dat", datagen::encode({datagen::record(1, "A", "a", true, 1)}));
  DirtyChunks chunks;
  NodeArena arena(chunks);
  for (NodeAllocator* nodes : {static_cast<NodeAllocator*>(&arena), &heapNodeAllocator()}) {
    files.fail(FakeFileSystem::Op::Read, 2);
    Session s = runSession(answerFor(Structure::Linked) + "\nbad.dat\none.dat\npw\npw\n4\n", *nodes,
                           nullptr, files);
    EXPECT_EQ(s.status, 0);
    const std::string again = "\aERR: Cannot open the file, try again.\n" + kAskFile;
    size_t at = s.out.find(again);
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(s.out.substr(at + again.size()),
              loadedText(line(1, "A", "a", true, 1), 1).substr(kAskFile.size()) + mainMenuText());
    EXPECT_EQ(files.openFiles(), 0u);
  }
}

// Reads that the system cuts short, at any byte of a record, load the same
// records: the list shows them as whole reads do, and the linked store
// holds them, its export giving back the file's whole records.
TEST(Loading, ReadsCutShortLoadTheSameRecords) {
  FakeFileSystem files;
  const std::string records = datagen::encode(datagen::randomRecords(5000, 4));
  files.put("d.dat", records + "piece");
  for (Structure structure : {Structure::Linked, Structure::Sequential}) {
    const std::string input = answerFor(structure) + "\nd.dat\npw\npw\n1\n4\nout\n5\n4\n";
    files.readSize = SIZE_MAX;
    Session whole = runSession(input, heapNodeAllocator(), nullptr, files);
    ASSERT_EQ(whole.status, 0);
    for (size_t readSize : {SIZE_MAX, size_t{1000}, size_t{20}}) {
      files.readSize = readSize;
      files.erase("out");
      NodeArena arena;
      Session cut = runSession(input, arena, nullptr, files);
      EXPECT_EQ(cut.out, whole.out) << "reads of " << readSize;
      if (structure == Structure::Linked) {
        EXPECT_EQ(files.bytes("out"), records) << readSize;
      }
    }
    EXPECT_EQ(files.openFiles(), 0u);
  }
}

// After a read that failed, the nodes of what was placed wait to be used
// again; a larger file loaded next takes them, then fills blocks of fresh
// nodes, and holds every record.
TEST(Loading, AfterAFailedReadALargerFileLoadsWhole) {
  FakeFileSystem files;
  files.put("bad.dat", datagen::encode(datagen::randomRecords(5000, 8)));
  const std::string records = datagen::encode(datagen::randomRecords(120000, 9));
  files.put("big.dat", records);
  files.readSize = 3000 * kRecordSize;
  DirtyChunks chunks;
  NodeArena arena(chunks);
  files.fail(FakeFileSystem::Op::Read, 2);
  Session s =
      runSession(answerFor(Structure::Linked) + "\nbad.dat\nbig.dat\npw\npw\n1\n4\nout\n5\n4\n",
                 arena, nullptr, files);
  EXPECT_EQ(s.status, 0);
  EXPECT_NE(s.out.find("\aERR: Cannot open the file, try again.\n"), std::string::npos);
  EXPECT_NE(s.out.find("Total: 120000\n"), std::string::npos);
  EXPECT_EQ(files.bytes("out"), records);
}

// A text field as the screen shows it, worked out byte by byte: printable
// ASCII and whole GBK characters stay, every other byte is "?".
std::string shownField(std::string_view text) {
  std::string shown;
  for (size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    auto next = static_cast<unsigned char>(i + 1 < text.size() ? text[i + 1] : 0);
    if (c >= 0x81 && c <= 0xFE && next >= 0x40 && next <= 0xFE && next != 0x7F) {
      shown.append(text.substr(i++, 2));
    } else {
      shown.push_back(c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?');
    }
  }
  return shown;
}

// The record lines of a data file as the text export writes them, or as the
// screen shows them.
std::string recordLines(std::string_view bytes, bool onScreen = false) {
  std::string lines;
  for (size_t at = 0; at + kRecordSize <= bytes.size(); at += kRecordSize) {
    Data d = decodeData(reinterpret_cast<const unsigned char*>(bytes.data() + at));
    if (onScreen) {
      lines += std::to_string(d.iSerial) + "\t" + shownField(fieldText(d.sStuNum)) + "\t" +
               shownField(fieldText(d.sStuName)) + "\t" +
               std::string(d.bGender ? kMaleLabel : kFemaleLabel) + std::to_string(d.siCScore) +
               "\n";
    } else {
      char text[kRecordLineMax];
      lines.append(text, formatRecordLine(d, text));
    }
  }
  return lines;
}

TEST(Loading, AnyBytesLoadAsTheirRecordsAndExportBack) {
  // Random bytes, and records with gender bytes 2 and 255, extreme scores,
  // text fields with no zero byte and with bytes after it.
  std::mt19937 random(7);
  auto randomBytes = [&](size_t n) {
    std::string bytes(n, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
  };
  Data odd[4] = {datagen::record(-1, "", "", true, 32767),
                 datagen::record(2, "", "", false, -32768), datagen::record(3, "S1", "ab", true, 0),
                 datagen::record(4, "S2", "cd", false, 1)};
  odd[0].bGender = 2;
  odd[1].bGender = 255;
  std::memset(odd[0].sStuNum, '1', 11);
  std::memset(odd[0].sStuName, '\xB0', 10);
  std::memcpy(odd[2].sStuNum, "S1\0junk!!!!", 11);
  std::memcpy(odd[3].sStuName, "cd\0\xff\xff\xff\xff\xff\xff\xff", 10);
  const std::string files[] = {randomBytes(27), randomBytes(28 * 7 + 13), randomBytes(28 * 150),
                               datagen::encode({odd[0], odd[1], odd[2], odd[3]})};
  TempDir dir;
  for (const std::string& bytes : files) {
    writeFile(dir.file("f.dat"), bytes);
    std::string lines = recordLines(bytes);
    std::string shown = recordLines(bytes, true);
    int total = static_cast<int>(bytes.size() / kRecordSize);
    for (Structure structure : kBothStructures) {
      Session s = runSession(answerFor(structure) + "\n" + dir.file("f.dat") + "\npw\npw\n1\n4\n" +
                             dir.file("out") + "\n5\n4\n");
      EXPECT_EQ(s.status, 0);
      EXPECT_EQ(s.out, bannerText() + chosenText(structure) + loadedText(shown, total) +
                           mainMenuText() + studentListText() +
                           "Please input the name of the file:\nComplete!\n" + studentListText() +
                           mainMenuText())
          << bytes.size() << " bytes, " << name(structure);
    }
    // The screen shows no control byte, but the text export holds the record
    // lines as they are; the data file export every whole record, byte for
    // byte.
    EXPECT_EQ(readFile(dir.file("out.txt")), textFile(lines));
    EXPECT_EQ(readFile(dir.file("out")), bytes.substr(0, kRecordSize * static_cast<size_t>(total)));
  }
}

TEST(Loading, FileShrinksOrVanishesWhileRead) {
  const size_t count = 100000;
  const std::string bytes = datagen::encode(datagen::randomRecords(count));
  const std::string all = recordLines(bytes);
  struct Case {
    const char* what;
    std::function<void(FakeFileSystem&)> action;
    size_t records;  // 0: some, fewer than all
  };
  const Case cases[] = {
      {"removed", [](FakeFileSystem& fs) { fs.erase("big.dat"); }, count},
      {"cut in a record", [](FakeFileSystem& fs) { fs.cut("big.dat", 1000005); }, 1000005 / 28},
      {"emptied", [](FakeFileSystem& fs) { fs.cut("big.dat", 0); }, 0},
  };
  for (const Case& c : cases) {
    FakeFileSystem files;
    files.put("big.dat", bytes);
    // After the first block has been read.
    files.afterRead(1, [&] { c.action(files); });
    Session s = runSession("2\nbig.dat\npw\npw\n4\n", heapNodeAllocator(), nullptr, files);
    EXPECT_EQ(s.status, 0) << c.what;
    // The records read are shown in order, the total counts them, and the
    // session goes on.
    std::string start = bannerText() + kChoseLinked + kAskFile;
    size_t end = s.out.find("\nReading complete!\nTotal: ");
    ASSERT_NE(end, std::string::npos) << c.what;
    std::string shown = s.out.substr(start.size(), end - start.size());
    size_t lines = static_cast<size_t>(std::count(shown.begin(), shown.end(), '\n'));
    EXPECT_EQ(shown, all.substr(0, shown.size())) << c.what;
    EXPECT_EQ(s.out.substr(end), "\nReading complete!\nTotal: " + std::to_string(lines) + "\n" +
                                     kSetPassword + kInitialized + mainMenuText())
        << c.what;
    if (c.records != 0) {
      EXPECT_EQ(lines, c.records) << c.what;
    } else {
      EXPECT_GT(lines, 0u) << c.what;
      EXPECT_LT(lines, count) << c.what;
    }
  }
}

}  // namespace
}  // namespace mis::test
