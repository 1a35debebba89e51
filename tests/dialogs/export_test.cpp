// The text export of the sequential store, and how both exports fail on a
// real system without losing an earlier file: a missing folder, a full
// device, a folder as the name, memory running out.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "support/failing_new.h"
#include "support/fixture.h"

namespace mis::test {
namespace {

using datagen::record;

// Runs exports from the student list (choice 4, then a file name) against real files in the
// fixture's folder, and checks both the screen text and what is on disk afterwards. The sequential
// store writes record lines and adds ".txt" to the name; the linked store uses the name as typed,
// so tests for both stores prepare or expect two names. Where an export fails, several tests list
// the records next, to show that the store is intact and the menu still answers.
const std::string kAskName = "Please input the name of the file:\n";

TEST(TextExport, LinesAreTheRecordLines) {
  Fixture f({record(1, "S001", "\xD5\xC5\xCE\xB0", true, 92), record(2, "S002", "Li", false, 0),
             record(-3, "", "", false, -1)});
  // The name ends at the first blank: "rest of line" is dropped and the file is report.txt.
  Driven d = f.run(Structure::Sequential, "1\n4\n" + f.file("report") + " rest of line\n5\n4\n");
  EXPECT_EQ(d.out,
            studentListText() + kAskName + "Complete!\n" + studentListText() + mainMenuText());
  // Empty fields keep their tabs, so the third line has three in a row between serial and gender.
  EXPECT_EQ(
      readFile(f.file("report.txt")),
      "1\tS001\t\xD5\xC5\xCE\xB0\t\xC4\xD0\t92\n2\tS002\tLi\t\xC5\xAE\t0\n-3\t\t\t\xC5\xAE\t-1\n");
  EXPECT_EQ(d.pauses, 0);
}

TEST(TextExport, NamesAlwaysGetTxtAndOldFilesAreReplaced) {
  Fixture f({record(1, "S1", "a", true, 50)});
  // The old text is longer than the new line, so a file that was overwritten without being
  // shortened would show its tail.
  writeFile(f.file("report.txt.txt"), "an earlier, longer export that must go\n");
  Driven d = f.run(Structure::Sequential, "1\n4\n" + f.file("report.txt") + "\n5\n4\n");
  EXPECT_EQ(readFile(f.file("report.txt.txt")), line(1, "S1", "a", true, 50));
  struct stat st;
  EXPECT_NE(stat(f.file("report.txt").c_str(), &st), 0);
}

TEST(TextExport, EmptyStoreGivesAnEmptyFile) {
  Fixture f({});
  Driven d = f.run(Structure::Sequential, "1\n4\n" + f.file("none") + "\n5\n4\n");
  EXPECT_EQ(d.out,
            studentListText() + kAskName + "Complete!\n" + studentListText() + mainMenuText());
  EXPECT_EQ(readFile(f.file("none.txt")), "");
}

TEST(Exports, CannotCreateInAMissingFolder) {
  Fixture f({record(1, "S1", "a", true, 50)});
  for (Structure st : kBothStructures) {
    Driven d = f.run(st, "1\n4\n" + f.file("no/such/folder/out") + "\n5\n4\n");
    EXPECT_EQ(d.out, studentListText() + kAskName + "\aERR: Fail to create the file.\n" +
                         studentListText() + mainMenuText())
        << name(st);
  }
}

TEST(Exports, WriteErrorOnAFullDevice) {
  // A private /dev/full (character device 1, 7): every write fails with
  // ENOSPC. Written directly, as any name that is not a regular file.
  std::vector<Data> records = datagen::randomRecords(3);
  Fixture f(records);
  for (const char* device : {"full", "full.txt"}) {
    // Making a device node needs rights that a test run may lack, so a failure here skips the
    // test.
    if (mknod(f.file(device).c_str(), S_IFCHR | 0600, makedev(1, 7)) != 0) {
      GTEST_SKIP() << "cannot make a device node here: " << std::strerror(errno);
    }
  }
  // A node can be made and still refuse to open, for example on a file system mounted without
  // devices; the export would then report a different error.
  int probe = open(f.file("full").c_str(), O_WRONLY);
  if (probe < 0) GTEST_SKIP() << "devices cannot be opened in " << f.path();
  close(probe);
  for (Structure st : kBothStructures) {
    Driven d = f.run(st, "1\n4\n" + f.file("full") + "\n" + kListEverything + "5\n4\n");
    EXPECT_EQ(d.out, studentListText() + kAskName + "\aERR: Fail to write the file.\n" +
                         listing(records) + studentListText() + mainMenuText())
        << name(st);
  }
  // Both devices are still there under their names and no temporary file was left beside them.
  EXPECT_EQ(namesIn(f.path()), (std::vector<std::string>{"data.dat", "full", "full.txt"}));
}

TEST(Exports, AFolderCannotBeAnExport) {
  std::vector<Data> records = datagen::randomRecords(2);
  Fixture f(records);
  std::filesystem::create_directory(f.file("box"));
  std::filesystem::create_directory(f.file("box.txt"));
  for (Structure st : kBothStructures) {
    Driven d = f.run(st, "1\n4\n" + f.file("box") + "\n" + kListEverything + "5\n4\n");
    EXPECT_EQ(d.out, studentListText() + kAskName + "\aERR: Fail to create the file.\n" +
                         listing(records) + studentListText() + mainMenuText())
        << name(st);
  }
  EXPECT_TRUE(std::filesystem::is_empty(f.file("box")));
}

// Typed input, one byte per read, that makes large allocations fail from
// byte `from` on.
class ShortOfMemoryFrom : public InputSource {
 public:
  ShortOfMemoryFrom(std::string text, size_t from) : text_(std::move(text)), from_(from) {}
  // Gives one byte at a time so that the failure starts exactly at byte `from_`; a longer read
  // could hand over later bytes while memory was still plentiful. A return of 0 means the end of
  // the input.
  long read(char* buffer, size_t size) override {
    if (size == 0 || at_ == text_.size()) return 0;
    if (at_ >= from_) failingSize = 1 << 16;
    buffer[0] = text_[at_++];
    return 1;
  }

 private:
  std::string text_;
  size_t from_;
  size_t at_ = 0;
};

TEST(Exports, MemoryRunningOutIsReportedAndTheDialogGoesOn) {
  std::vector<Data> records = datagen::randomRecords(3);
  Fixture f(records);
  for (Structure st : kBothStructures) {
    std::string target = st == Structure::Sequential ? "out.txt" : "out";
    writeFile(f.file(target), "EARLIER");
    // The length of this part is the index of the file name's first byte, so loading and both menu
    // choices still have all their memory.
    std::string typed = f.load(st) + "1\n4\n";
    // Memory runs short once the file's name is being typed.
    ShortOfMemoryFrom in(typed + f.file("out") + "\n" + kListEverything + "5\n4\n", typed.size());
    StringOutput out;
    NoTerminal terminal;
    int status = runProgram({in, out, terminal, heapNodeAllocator(), systemFileSystem()});
    // The limit is global, so it has to be lifted before the checks and before the other store
    // loads its file.
    failingSize = 0;
    Session s;
    s.out = out.text;
    s.status = status;
    Driven d = afterFirstMenu(s);
    EXPECT_EQ(d.status, 0) << name(st);
    // The listing is asked for while large allocations still fail, so it must manage without them.
    EXPECT_EQ(d.out, studentListText() + kAskName + "\aERR: Not enough space\n" + listing(records) +
                         studentListText() + mainMenuText())
        << name(st);
    EXPECT_EQ(readFile(f.file(target)), "EARLIER") << name(st);
    EXPECT_EQ(namesIn(f.path()), (std::vector<std::string>{"data.dat", target})) << name(st);
    // Otherwise out.txt from the sequential run would turn up among the names checked in the
    // linked one.
    std::filesystem::remove(f.file(target));
  }
}

}  // namespace
}  // namespace mis::test
