// Memory that runs out: an answer too long to hold is one wrong answer, and a
// start without memory says so in one line. The limit is an address-space
// limit (RLIMIT_AS), set in a child process; the sanitizers' own mappings do
// not live under one, so their build skips these tests.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "dialogs/program.h"
#include "support/fixture.h"
#include "support/process.h"

namespace mis::test {
namespace {

using datagen::record;

// The system could not start the program under an address-space limit: the
// loader found no room for its libraries, or for their thread-local data.
bool notLoaded(const ProcessResult& r) {
  return r.exitCode == 127 && r.out.empty() &&
         (r.err.find("error while loading shared libraries") != std::string::npos ||
          r.err.find("cannot allocate TLS data structures") != std::string::npos);
}

size_t addressSpaceNow() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmSize:", 0) == 0) return std::stoul(line.substr(7)) * 1024;
  }
  return 0;
}

// A whole session on `in`, run in a child process whose address space may
// grow by only `room` bytes.
Session sessionWithLittleMemory(InputSource& in, size_t room) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    close(pipeFds[0]);
    rlimit limit;
    getrlimit(RLIMIT_AS, &limit);
    limit.rlim_cur = addressSpaceNow() + room;
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(100);
    StringOutput out;
    NoTerminal terminal;
    int status = runProgram({in, out, terminal, heapNodeAllocator(), systemFileSystem()});
    for (std::string_view rest = out.text; !rest.empty();) {
      ssize_t n = write(pipeFds[1], rest.data(), rest.size());
      if (n <= 0) _exit(101);
      rest.remove_prefix(static_cast<size_t>(n));
    }
    _exit(status);
  }
  close(pipeFds[1]);
  Session s;
  char buffer[4096];
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
    s.out.append(buffer, static_cast<size_t>(n));
  }
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  s.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return s;
}

TEST(Memory, AnAnswerTooLongToHoldIsAWrongAnswer) {
#ifdef MIS_SANITIZED
  GTEST_SKIP() << "no address-space limit under the sanitizers";
#endif
  TempDir dir;
  datagen::writeDataFile(dir.file("one.dat"), {record(1, "S1", "Li", true, 87)});
  const std::string load = "1\n" + dir.file("one.dat") + "\npw\npw\n";
  const std::string loaded =
      bannerText() + kChoseSequential + loadedText(line(1, "S1", "Li", true, 87), 1);
  const std::string noSpace = "\aERR: Not enough space\n";
  const std::string askWord = "Please input the student number or student name\n";
  struct Case {
    const char* question;
    std::string before;  // typed before the long answer
    std::string after;
    std::string expected;
  };
  const Case cases[] = {
      {"data file name", "1\n", "\n" + dir.file("one.dat") + "\npw\npw\n4\n",
       bannerText() + kChoseSequential + kAskFile + noSpace +
           loadedText(line(1, "S1", "Li", true, 87), 1) + mainMenuText()},
      // Both entries are asked for again.
      {"new password", "1\n" + dir.file("one.dat") + "\n", "\npw\npw\n4\n",
       bannerText() + kChoseSequential + kAskFile + line(1, "S1", "Li", true, 87) +
           "\nReading complete!\nTotal: 1\n"
           "Now please enter the new password, finishing with \"enter\"\n" +
           noSpace + kSetPassword + kInitialized + mainMenuText()},
      {"confirmation", "1\n" + dir.file("one.dat") + "\npw\n", "\npw\npw\n4\n",
       bannerText() + kChoseSequential + kAskFile + line(1, "S1", "Li", true, 87) +
           "\nReading complete!\nTotal: 1\n" + kSetPassword + noSpace + kSetPassword +
           kInitialized + mainMenuText()},
      // The check fails: back to the main menu.
      {"password check", load + "2\n", "\n4\n",
       loaded + mainMenuText() + kAskPassword + noSpace + mainMenuText()},
      {"search word", load + "1\n1\n", "\nLi\n5\n4\n",
       loaded + mainMenuText() + studentListText() + askWord + noSpace + askWord +
           line(1, "S1", "Li", true, 87) + studentListText() + mainMenuText()},
      {"student number", load + "2\npw\n1\n1\n", " more\nS2 Bo\n1\n70\n4\n4\n",
       loaded + mainMenuText() + kAskPassword + managerListText() +
           "Where do you want to insert? (0 means before the first data, etc.)\nNumber:\n" +
           noSpace +
           "Number:\nName:\nGender (1 for male, 0 for female):\nScore:\nInput complete!\n" +
           managerListText() + mainMenuText()},
      // No file is written: back to the Student List.
      {"export file name", load + "1\n4\n", "\n5\n4\n",
       loaded + mainMenuText() + studentListText() + "Please input the name of the file:\n" +
           noSpace + studentListText() + mainMenuText()},
  };
  for (const Case& c : cases) {
    // 64 MB typed, 16 MB to hold it in.
    LongLineInput in(c.before, size_t{64} << 20, c.after);
    Session s = sessionWithLittleMemory(in, size_t{16} << 20);
    EXPECT_EQ(s.status, 0) << c.question;
    EXPECT_EQ(s.out, c.expected) << c.question;
  }
}

TEST(Memory, AStartWithoutMemoryEndsWithOneLine) {
#ifdef MIS_SANITIZED
  GTEST_SKIP() << "no address-space limit under the sanitizers";
#endif
  TempDir dir;
  datagen::writeDataFile(dir.file("one.dat"), {record(1, "S1", "Li", true, 87)});
  const std::string expected = bannerText() + kChoseSequential +
                               loadedText(line(1, "S1", "Li", true, 87), 1) + mainMenuText();
  // From a limit under which the program's libraries cannot even be loaded
  // to one under which it runs; wherever memory runs out on the way, it says
  // so and ends with status 1, never with an abort.
  int started = 0;
  int refused = 0;
  for (const char* locale : {"LC_ALL=C", "LC_ALL=C.UTF-8"}) {
    // (The workbook libraries and libcrypto, which libxlsxwriter links, take
    // about 5 MB of address space at loading.)
    for (int kilobytes = 4000; kilobytes <= 16000; kilobytes += 200) {
      ProcessOptions options;
      options.cwd = dir.path();
      options.env = {locale};
      options.args = {"-c", "ulimit -v " + std::to_string(kilobytes) + " && exec \"$0\"",
                      MIS_BINARY};
      ProcessResult r = runProcess("/bin/sh", "1\none.dat\npw\npw\n4\n", options);
      std::string where = std::string(locale) + ", " + std::to_string(kilobytes) + " KB";
      if (notLoaded(r)) continue;
      if (r.exitCode == 0) {
        ++started;
        bool utf8 = std::string_view(locale).ends_with("UTF-8");
        // The one GBK character shown is the gender label 男.
        std::string shown = expected;
        if (utf8) shown.replace(shown.find("\xC4\xD0"), 2, "\xE7\x94\xB7");
        EXPECT_EQ(r.out, shown) << where;
        EXPECT_EQ(r.err, "") << where;
        continue;
      }
      ++refused;
      EXPECT_EQ(r.exitCode, 1) << where << ": " << r.err;
      EXPECT_EQ(r.out, "") << where;
      EXPECT_EQ(r.err, kNoMemoryToStart) << where;
    }
  }
  EXPECT_GT(started, 0) << "no limit was wide enough to start";
  EXPECT_GT(refused, 0) << "no limit was too narrow to start";
}

// Every command under address-space limits from one under which the program
// cannot even be loaded to one under which it runs: it does its work, or it
// says "mis: not enough memory" in one line and ends with status 1, with an
// earlier export file as it was; it never aborts. One test per command, so
// that the sweeps run side by side.
struct LimitedCommand {
  const char* name;
  std::vector<std::string> args;
  int mostKilobytes = 14000;  // a limit under which it works
};

class MemoryCommand : public ::testing::TestWithParam<LimitedCommand> {};

TEST_P(MemoryCommand, UnderAnyLimitWorksOrSaysSo) {
#ifdef MIS_SANITIZED
  GTEST_SKIP() << "no address-space limit under the sanitizers";
#endif
  const std::vector<std::string>& args = GetParam().args;
  TempDir dir;
  datagen::writeDataFile(dir.file("data.dat"), datagen::sampleClass());
  writeFile(dir.file("in.csv"), "number,name,gender,score\nS1,Tom,M,90\n");
  // A workbook LibreOffice saved, read whole before its rows are checked.
  writeFile(dir.file("in.xlsx"),
            readFile(std::string(SOURCE_DIR) + "/tests/records/fixtures/class.xlsx"));
  int worked = 0, refused = 0;
  for (const char* locale : {"LC_ALL=C", "LC_ALL=C.UTF-8"}) {
    ProcessOptions options;
    options.cwd = dir.path();
    options.env = {locale};
    options.args = args;
    writeFile(dir.file("out.csv"), "EARLIER");
    ProcessResult unlimited = runNativeMis("", options);
    const std::string exported = readFile(dir.file("out.csv"));
    options.args.insert(options.args.begin(), {"-c", "", MIS_BINARY});
    for (int kilobytes = 2000; kilobytes <= GetParam().mostKilobytes; kilobytes += 100) {
      options.args[1] = "ulimit -v " + std::to_string(kilobytes) + " && exec \"$0\" \"$@\"";
      writeFile(dir.file("out.csv"), "EARLIER");
      ProcessResult r = runProcess("/bin/sh", "", options);
      std::string where = std::string(locale) + ", " + std::to_string(kilobytes) + " KB";
      if (notLoaded(r)) continue;
      std::string out = readFile(dir.file("out.csv"));
      if (r.exitCode == unlimited.exitCode && r.err == unlimited.err) {
        ++worked;
        EXPECT_EQ(r.out, unlimited.out) << where;
        EXPECT_EQ(out, exported) << where;
        continue;
      }
      ++refused;
      EXPECT_EQ(r.exitCode, 1) << where << ", signal " << r.signal << ": " << r.err;
      EXPECT_EQ(r.err, "mis: not enough memory\n") << where;
      EXPECT_TRUE(out == "EARLIER" || out == exported) << where;
    }
  }
  EXPECT_GT(worked, 0) << "no limit was wide enough";
  EXPECT_GT(refused, 0) << "no limit was too narrow";
}

INSTANTIATE_TEST_SUITE_P(
    Memory, MemoryCommand,
    ::testing::Values(
        LimitedCommand{"version", {"--version"}}, LimitedCommand{"usage", {"--help"}},
        LimitedCommand{"help", {"help", "export"}}, LimitedCommand{"list", {"list", "data.dat"}},
        LimitedCommand{"stats", {"stats", "data.dat"}},
        LimitedCommand{"exportToStandardOutput", {"export", "data.dat", "-"}},
        LimitedCommand{"exportCsv", {"export", "--force", "data.dat", "out.csv"}},
        LimitedCommand{"exportXlsx", {"export", "--force", "data.dat", "out.xlsx"}, 17000},
        LimitedCommand{"import", {"import", "--force", "in.csv", "new.dat"}},
        LimitedCommand{"importXlsx", {"import", "--force", "in.xlsx", "new.dat"}, 17000},
        LimitedCommand{"unknown", {"bogus"}}),
    [](const ::testing::TestParamInfo<LimitedCommand>& info) { return info.param.name; });

}  // namespace
}  // namespace mis::test
