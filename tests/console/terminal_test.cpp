// The real binary in a pseudo-terminal: single-key pauses, keys that send
// several bytes, hidden passwords, and the terminal put back after a signal.
// The program under test may be the Windows build under wine, whose console
// then sits between it and the terminal.
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "datagen.h"
#include "support/process.h"

namespace mis::test {
namespace {

class PtySession {
 public:
  explicit PtySession(const std::string& cwd, const char* locale = "C") {
    const std::vector<std::string>& command = programUnderTest().command;
    pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
    if (pid_ == 0) {
      if (chdir(cwd.c_str()) != 0) _exit(126);
      setenv("LC_ALL", locale, 1);
      std::vector<char*> argv;
      for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
  }
  ~PtySession() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(master_);
  }

  // Reads until `text` has appeared `times` times in all output so far. The
  // time allowed is generous: wine's first console on a busy machine takes
  // seconds to show anything, and a passing test never waits that long.
  bool waitFor(const std::string& text, int times = 1, int timeoutMs = 30000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      if (count(text) >= times) return true;
      if (std::chrono::steady_clock::now() > deadline) return false;
      readSome(50);
    }
  }
  // Reads whatever arrives within `ms`.
  void drain(int ms) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < deadline) readSome(20);
  }
  // Under wine the console reads the terminal raw, where Enter is a CR, from
  // the program's first read on: what is typed before goes through the
  // terminal's own line editing.
  void type(std::string bytes) {
    if (launched_) {
      std::replace(bytes.begin(), bytes.end(), '\n', '\r');
      for (int i = 0; i < 250 && (slaveSettings().c_lflag & ICANON); ++i) readSome(20);
    }
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), (ssize_t)bytes.size());
  }
  // The process's end: exit status, or 128 + signal; -1 when it has not
  // ended within `timeoutMs`. Once the program closes the terminal a read
  // returns at once, so the wait is measured in time, not in reads (a build
  // with sanitizers takes a while to exit after that).
  int wait(int timeoutMs = 10000) {
    drain(100);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    for (;;) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      if (std::chrono::steady_clock::now() > deadline) return -1;
      readSome(20);
      usleep(10000);
    }
  }
  termios slaveSettings() {
    termios t{};
    tcgetattr(master_, &t);  // a pseudo-terminal's pair shares one set of settings
    return t;
  }
  int count(const std::string& text) const {
    int n = 0;
    for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) ++n;
    return n;
  }
  std::string out;

 private:
  void readSome(int ms) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(master_, &set);
    timeval tv{0, ms * 1000};
    if (select(master_ + 1, &set, nullptr, nullptr, &tv) > 0) {
      char buffer[4096];
      ssize_t n = read(master_, buffer, sizeof buffer);
      if (n > 0) {
        raw_.append(buffer, static_cast<size_t>(n));
        out = launched_ ? screenText(raw_) : raw_;
      }
    }
  }
  // Wine's console draws its screen with escape sequences: moves of the
  // cursor to the right stand for spaces, the rest is dropped, and its lines
  // end in CR CR LF.
  static std::string screenText(const std::string& raw) {
    static const std::regex kRight("\x1b\\[([0-9]*)C");
    static const std::regex kOther("\x1b\\[[0-9;?]*[ -/]*[@-~]|\x1b\\][^\x07]*\x07");
    std::string text;
    std::sregex_iterator end;
    size_t last = 0;
    for (std::sregex_iterator m(raw.begin(), raw.end(), kRight); m != end; ++m) {
      text.append(raw, last, static_cast<size_t>(m->position()) - last);
      text.append(m->str(1).empty() ? 1 : std::stoul(m->str(1)), ' ');
      last = static_cast<size_t>(m->position() + m->length());
    }
    text.append(raw, last);
    text = std::regex_replace(text, kOther, "");
    return std::regex_replace(text, std::regex("\r\r\n"), "\r\n");
  }
  std::string raw_;
  bool launched_ = programUnderTest().launched();
  int master_ = -1;
  pid_t pid_ = -1;
};

class Terminal : public ::testing::Test {
 protected:
  void SetUp() override {
    datagen::writeDataFile(dir.file("c.dat"), {datagen::record(1, "S1", "Li", true, 87)});
  }
  // Up to the main menu, with the password typed after its prompts.
  void loadIn(PtySession& pty) {
    pty.type("1\n");
    ASSERT_TRUE(pty.waitFor("original file:"));
    pty.type("c.dat\n");
    ASSERT_TRUE(pty.waitFor("finishing with \"enter\""));
    pty.type("hunter2\n");
    ASSERT_TRUE(pty.waitFor("Input again to confirm:"));
    pty.type("hunter2\n");
    ASSERT_TRUE(pty.waitFor("Initialization complete!"));
    pty.type("k");  // one key, no Enter
    ASSERT_TRUE(pty.waitFor("4-Exit"));
  }
  TempDir dir;
};

TEST_F(Terminal, PasswordIsHiddenAndEchoComesBack) {
  PtySession pty(dir.path());
  ASSERT_TRUE(pty.waitFor("2 for a linked list:"));
  loadIn(pty);
  EXPECT_EQ(pty.out.find("hunter2"), std::string::npos) << pty.out;
  pty.type("0\n");  // echoed again at the main menu
  ASSERT_TRUE(pty.waitFor("Press any key"));
  EXPECT_NE(pty.out.find("0\r\n"), std::string::npos);
  pty.type("x");
  ASSERT_TRUE(pty.waitFor("4-Exit", 2));
  pty.type("4\n");
  EXPECT_EQ(pty.wait(), 0);
}

TEST_F(Terminal, PauseTakesOneKeyWithoutEnter) {
  PtySession pty(dir.path());
  ASSERT_TRUE(pty.waitFor("2 for a linked list:"));
  loadIn(pty);
  pty.type("0\n");
  ASSERT_TRUE(pty.waitFor("Press any key"));
  pty.drain(300);
  EXPECT_EQ(pty.count("4-Exit"), 1) << "still waiting for the key";
  pty.type("Z");
  EXPECT_TRUE(pty.waitFor("4-Exit", 2));
  pty.type("4\n");
  EXPECT_EQ(pty.wait(), 0);
  EXPECT_EQ(pty.out.find("Z"), std::string::npos) << "the key is not echoed";
}

TEST_F(Terminal, KeysOfSeveralBytesLeaveNothingBehind) {
  // In the C locale a non-ASCII key is taken as UTF-8; in a UTF-8 locale the
  // locale decides how long its character is. Under wine: an arrow, Alt and
  // an arrow, Delete, which the runtime gives as two codes (it gives none for
  // function keys); the locale does not apply there.
  std::vector<const char*> locales = {"C", "C.UTF-8"};
  std::vector<std::string> keys = {"\x1b[A", "\x1bOP", "\x1b[15~", "\xe4\xb8\xad",
                                   "\xf0\x9f\x98\x80"};
  if (programUnderTest().launched()) {
    locales = {"C"};
    keys = {"\x1b[A", "\x1b[1;3A", "\x1b[3~"};
  }
  for (const char* locale : locales) {
    SCOPED_TRACE(locale);
    PtySession pty(dir.path(), locale);
    ASSERT_TRUE(pty.waitFor("2 for a linked list:"));
    loadIn(pty);
    int menus = 1;
    for (const std::string& key : keys) {
      pty.type("0\n");
      ASSERT_TRUE(pty.waitFor("Press any key", menus));
      pty.drain(200);
      ASSERT_EQ(pty.count("4-Exit"), menus) << "a piece of the key before ended this pause";
      pty.type(key);
      ASSERT_TRUE(pty.waitFor("4-Exit", ++menus)) << pty.out;
    }
    pty.type("4\n");
    EXPECT_EQ(pty.wait(), 0);
    EXPECT_EQ(pty.out.find("ERR"), std::string::npos) << pty.out;
  }
}

TEST_F(Terminal, InterruptAtPasswordRestoresTheTerminal) {
  PtySession pty(dir.path());
  ASSERT_TRUE(pty.waitFor("2 for a linked list:"));
  pty.type("1\n");
  ASSERT_TRUE(pty.waitFor("original file:"));
  pty.type("c.dat\n");
  ASSERT_TRUE(pty.waitFor("finishing with \"enter\""));
  pty.drain(100);
  if (programUnderTest().launched()) {
    // Wine's console keeps the terminal raw and echoes by itself, so only the
    // end shows here: the program's control handler passes the Ctrl-C on
    // (how its status tells it differs between wine and Windows). Its
    // restoring of the console's mode is tested in-process.
    pty.type("\x03");
    EXPECT_NE(pty.wait(), -1) << "still running after a Ctrl-C";
    return;
  }
  EXPECT_FALSE(pty.slaveSettings().c_lflag & ECHO) << "echo is off while the password is typed";
  pty.type("\x03");
  EXPECT_EQ(pty.wait(), 128 + SIGINT);
  termios t = pty.slaveSettings();
  EXPECT_TRUE(t.c_lflag & ECHO);
  EXPECT_TRUE(t.c_lflag & ICANON);
}

TEST_F(Terminal, InterruptAtAPauseRestoresTheTerminal) {
  if (programUnderTest().launched()) {
    GTEST_SKIP() << "Windows gives a Ctrl-C at a pause to _getch as a key; wine's console "
                    "raises it as an event all the same";
  }
  PtySession pty(dir.path());
  ASSERT_TRUE(pty.waitFor("2 for a linked list:"));
  loadIn(pty);
  pty.type("0\n");
  ASSERT_TRUE(pty.waitFor("Press any key"));
  pty.drain(100);
  EXPECT_FALSE(pty.slaveSettings().c_lflag & ICANON);
  pty.type("\x03");
  EXPECT_EQ(pty.wait(), 128 + SIGINT);
  EXPECT_TRUE(pty.slaveSettings().c_lflag & ICANON);
  EXPECT_TRUE(pty.slaveSettings().c_lflag & ECHO);
}

}  // namespace
}  // namespace mis::test
