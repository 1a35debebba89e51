// The text export of the sequential store, and how both exports fail without
// losing an earlier file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "support/fixture.h"

namespace mis::test {
namespace {

using datagen::record;

const std::string kAskName = "Please input the name of the file:\n";

// The typed digits walk the menus: 1 opens the student list, 4 exports, 5 goes back and 4 ends the
// session.
TEST(TextExport, LinesAreTheRecordLines) {
  Fixture f({record(1, "S001", "\xD5\xC5\xCE\xB0", true, 92), record(2, "S002", "Li", false, 0),
             record(-3, "", "", false, -1)});
  // The file name ends at the first space. The rest of that line has to be dropped, or the next
  // menu would read it in place of the 5.
  Driven d = f.run(Structure::Sequential, "1\n4\n" + f.file("report") + " rest of line\n5\n4\n");
  EXPECT_EQ(d.out, studentListText() + kAskName + "Complete!\n" + studentListText() +
                       mainMenuText());
  // Empty fields still keep their tabs, so the third record has three in a row after -3. A
  // negative serial or score is written as it stands.
  EXPECT_EQ(readFile(f.file("report.txt")),
            "1\tS001\t\xD5\xC5\xCE\xB0\t\xC4\xD0\t92\n2\tS002\tLi\t\xC5\xAE\t0\n-3\t\t\t\xC5\xAE\t-1\n");
  EXPECT_EQ(d.pauses, 0);
}

// The earlier text is longer than the one record line, so a tail left by writing over it in place
// would fail the comparison.
TEST(TextExport, NamesAlwaysGetTxtAndOldFilesAreReplaced) {
  Fixture f({record(1, "S1", "a", true, 50)});
  writeFile(f.file("report.txt.txt"), "an earlier, longer export that must go\n");
  Driven d = f.run(Structure::Sequential, "1\n4\n" + f.file("report.txt") + "\n5\n4\n");
  EXPECT_EQ(readFile(f.file("report.txt.txt")), line(1, "S1", "a", true, 50));
  struct stat st;
  EXPECT_NE(stat(f.file("report.txt").c_str(), &st), 0);
}

TEST(TextExport, EmptyStoreGivesAnEmptyFile) {
  Fixture f({});
  Driven d = f.run(Structure::Sequential, "1\n4\n" + f.file("none") + "\n5\n4\n");
  EXPECT_EQ(d.out, studentListText() + kAskName + "Complete!\n" + studentListText() +
                       mainMenuText());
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

// Runs a session in a child process whose files may not grow past `limit`
// bytes; returns its transcript.
std::string runWithFileSizeLimit(const Fixture& f, Structure st, const std::string& commands,
                                 rlim_t limit) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  // A file size limit holds for the whole process. Setting it in a child leaves the test's own
  // later writes unlimited.
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    // Going over the limit raises SIGXFSZ, which kills the process by default. Once it is ignored,
    // the write fails with an error that the export can report.
    signal(SIGXFSZ, SIG_IGN);
    rlimit rl{limit, limit};
    setrlimit(RLIMIT_FSIZE, &rl);
    Driven d = f.run(st, commands);
    ssize_t ignored = write(fds[1], d.out.data(), d.out.size());
    (void)ignored;
    // _exit() runs no destructors or exit handlers, which would otherwise act on the child's copy
    // of the test program's state.
    _exit(d.status);
  }
  // While the parent holds a write end open, read() never reports the end and the loop below would
  // hang.
  close(fds[1]);
  std::string out;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  int status;
  // Waiting comes after the pipe is drained, because a child blocked on a full pipe would never
  // exit.
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  return out;
}

TEST(Exports, WriteErrorKeepsTheEarlierFile) {
  Fixture f(datagen::randomRecords(100));
  for (Structure st : kBothStructures) {
    // The sequential export adds ".txt" to the typed name, while the linked one uses it unchanged.
    std::string target = st == Structure::Sequential ? "out.txt" : "out";
    writeFile(f.file(target), "EARLIER");
    // Temporary files are named after the target and a dot and six characters.
    std::string out =
        runWithFileSizeLimit(f, st, "1\n4\n" + f.file("out") + "\n5\n4\n", 1000);
    EXPECT_EQ(out, studentListText() + kAskName + "\aERR: Fail to write the file.\n" +
                       studentListText() + mainMenuText())
        << name(st);
    EXPECT_EQ(readFile(f.file(target)), "EARLIER") << name(st);
    for (const auto& entry : std::filesystem::directory_iterator(f.path())) {
      std::string file = entry.path().filename().string();
      // The length matters: "out.txt" also begins with "out.", but has 7 characters where a
      // temporary file for "out" has 10.
      EXPECT_FALSE(file.size() == target.size() + 7 && file.rfind(target + ".", 0) == 0)
          << "temporary file left behind: " << file;
    }
  }
}

}  // namespace
}  // namespace mis::test
