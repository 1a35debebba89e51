// The text export of the sequential store, and how both exports fail without
// losing an earlier file.
#include <dlfcn.h>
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

#include "support/fixture.h"

namespace mis::test {
// While not 0, rename() fails with this error number: the program's calls
// reach this definition before the C library's.
int failRenameWith = 0;
}  // namespace mis::test

extern "C" int rename(const char* from, const char* to) noexcept {
  if (mis::test::failRenameWith != 0) {
    errno = mis::test::failRenameWith;
    return -1;
  }
  using Rename = int (*)(const char*, const char*);
  static Rename real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
  return real(from, to);
}

namespace mis::test {
namespace {

using datagen::record;

const std::string kAskName = "Please input the name of the file:\n";

TEST(TextExport, LinesAreTheRecordLines) {
  Fixture f({record(1, "S001", "\xD5\xC5\xCE\xB0", true, 92), record(2, "S002", "Li", false, 0),
             record(-3, "", "", false, -1)});
  Driven d = f.run(Structure::Sequential, "1\n4\n" + f.file("report") + " rest of line\n5\n4\n");
  EXPECT_EQ(d.out,
            studentListText() + kAskName + "Complete!\n" + studentListText() + mainMenuText());
  EXPECT_EQ(
      readFile(f.file("report.txt")),
      "1\tS001\t\xD5\xC5\xCE\xB0\t\xC4\xD0\t92\n2\tS002\tLi\t\xC5\xAE\t0\n-3\t\t\t\xC5\xAE\t-1\n");
  EXPECT_EQ(d.pauses, 0);
}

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

// Runs a session in a child process whose files may not grow past `limit`
// bytes; returns its transcript.
std::string runWithFileSizeLimit(const Fixture& f, Structure st, const std::string& commands,
                                 rlim_t limit) {
  int fds[2];
  EXPECT_EQ(pipe(fds), 0);
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    signal(SIGXFSZ, SIG_IGN);
    rlimit rl{limit, limit};
    setrlimit(RLIMIT_FSIZE, &rl);
    Driven d = f.run(st, commands);
    ssize_t ignored = write(fds[1], d.out.data(), d.out.size());
    (void)ignored;
    _exit(d.status);
  }
  close(fds[1]);
  std::string out;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  int status;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  return out;
}

TEST(Exports, WriteErrorKeepsTheEarlierFile) {
  Fixture f(datagen::randomRecords(100));
  for (Structure st : kBothStructures) {
    std::string target = st == Structure::Sequential ? "out.txt" : "out";
    writeFile(f.file(target), "EARLIER");
    // Temporary files are named after the target and a dot and six characters.
    std::string out = runWithFileSizeLimit(f, st, "1\n4\n" + f.file("out") + "\n5\n4\n", 1000);
    EXPECT_EQ(out, studentListText() + kAskName + "\aERR: Fail to write the file.\n" +
                       studentListText() + mainMenuText())
        << name(st);
    EXPECT_EQ(readFile(f.file(target)), "EARLIER") << name(st);
    for (const auto& entry : std::filesystem::directory_iterator(f.path())) {
      std::string file = entry.path().filename().string();
      EXPECT_FALSE(file.size() == target.size() + 7 && file.rfind(target + ".", 0) == 0)
          << "temporary file left behind: " << file;
    }
  }
}

// The records as a score search over every score lists them.
std::string listing(const std::vector<Data>& records) {
  std::string text = studentListText() + "Input the beginning score:\nInput the ending score:\n";
  for (const Data& r : records) {
    char line[kRecordLineMax];
    text.append(line, formatRecordLine(r, line));
  }
  return text + "Total: " + std::to_string(records.size());
}
const std::string kListEverything = "2\n-32768\n32767\n";

// The folder holds exactly these names (no temporary file left behind).
std::vector<std::string> names(const std::string& folder) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    found.push_back(entry.path().filename().string());
  }
  std::sort(found.begin(), found.end());
  return found;
}

TEST(Exports, FailedRenameKeepsTheEarlierFileAndTheRecords) {
  std::vector<Data> records = datagen::randomRecords(3);
  Fixture f(records);
  for (Structure st : kBothStructures) {
    std::string target = st == Structure::Sequential ? "out.txt" : "out";
    writeFile(f.file(target), "EARLIER");
    failRenameWith = EXDEV;
    Driven d = f.run(st, "1\n4\n" + f.file("out") + "\n" + kListEverything + "5\n4\n");
    failRenameWith = 0;
    EXPECT_EQ(d.out, studentListText() + kAskName + "\aERR: Fail to write the file.\n" +
                         listing(records) + studentListText() + mainMenuText())
        << name(st);
    EXPECT_EQ(readFile(f.file(target)), "EARLIER") << name(st);
    EXPECT_EQ(names(f.path()), (std::vector<std::string>{"data.dat", target})) << name(st);
    std::filesystem::remove(f.file(target));
  }
}

TEST(Exports, WriteErrorOnAFullDevice) {
  // A private /dev/full (character device 1, 7): every write fails with
  // ENOSPC. Written directly, as any name that is not a regular file.
  std::vector<Data> records = datagen::randomRecords(3);
  Fixture f(records);
  for (const char* device : {"full", "full.txt"}) {
    if (mknod(f.file(device).c_str(), S_IFCHR | 0600, makedev(1, 7)) != 0) {
      GTEST_SKIP() << "cannot make a device node here: " << std::strerror(errno);
    }
  }
  int probe = open(f.file("full").c_str(), O_WRONLY);
  if (probe < 0) GTEST_SKIP() << "devices cannot be opened in " << f.path();
  close(probe);
  for (Structure st : kBothStructures) {
    Driven d = f.run(st, "1\n4\n" + f.file("full") + "\n" + kListEverything + "5\n4\n");
    EXPECT_EQ(d.out, studentListText() + kAskName + "\aERR: Fail to write the file.\n" +
                         listing(records) + studentListText() + mainMenuText())
        << name(st);
  }
  EXPECT_EQ(names(f.path()), (std::vector<std::string>{"data.dat", "full", "full.txt"}));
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

}  // namespace
}  // namespace mis::test
