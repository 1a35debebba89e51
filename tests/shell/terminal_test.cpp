// The real binary in a pseudo-terminal: single-key pauses, keys that send
// several bytes, hidden passwords, and the terminal put back after a signal.
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "datagen.h"
#include "support/process.h"

namespace mis::test {
namespace {

// Runs the program as a child on a pseudo-terminal and plays the user at the other end. What the
// child prints and what the terminal echoes arrive together and are gathered in `out`, which is
// never cleared. A text that comes again, such as a menu, must therefore be awaited by its count
// since the start.
class PtySession {
 public:
  explicit PtySession(const std::string& cwd, const char* locale = "C") {
    pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
    // The child leaves by _exit so that it runs none of the test program's exit handlers and does
    // not flush its copied buffers. 126 and 127 tell a failed chdir or execl from the program's
    // own end. The change of folder lets tests type plain file names.
    if (pid_ == 0) {
      if (chdir(cwd.c_str()) != 0) _exit(126);
      setenv("LC_ALL", locale, 1);
      execl(MIS_BINARY, MIS_BINARY, static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~PtySession() {
    // After wait() has collected the child, pid_ is -1. The check matters, since kill with -1
    // would signal every process the user may signal.
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(master_);
  }

  // Reads until `text` has appeared `times` times in all output so far.
  bool waitFor(const std::string& text, int times = 1, int timeoutMs = 5000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      // Looked at before the deadline, so text that has already arrived counts at once, without
      // another read.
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
  // A failed ASSERT ends only this function; the calling test goes on.
  void type(const std::string& bytes) { ASSERT_EQ(write(master_, bytes.data(), bytes.size()), (ssize_t)bytes.size()); }
  // The process's end: exit status, or 128 + signal.
  int wait() {
    drain(100);
    int status = 0;
    // Reading goes on while waiting, because a child that fills the terminal's buffer would block
    // and never end. The rounds take about two seconds at most.
    for (int i = 0; i < 100; ++i) {
      readSome(20);
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        // Tells the destructor that there is nothing left to kill or collect.
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
    }
    // The child is still running; pid_ keeps its number and the destructor ends it.
    return -1;
  }
  termios slaveSettings() {
    termios t{};
    tcgetattr(master_, &t);  // a pseudo-terminal's pair shares one set of settings
    return t;
  }
  int count(const std::string& text) const {
    int n = 0;
    // Moves on by one byte, not by the length of the text, so overlapping finds count too.
    for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) ++n;
    return n;
  }
  std::string out;

 private:
  void readSome(int ms) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(master_, &set);
    // The time is given in microseconds alone, so `ms` has to stay below 1000; the callers use 20
    // and 50.
    timeval tv{0, ms * 1000};
    if (select(master_ + 1, &set, nullptr, nullptr, &tv) > 0) {
      char buffer[4096];
      ssize_t n = read(master_, buffer, sizeof buffer);
      // The end of the terminal or a read error adds nothing and is not reported; the caller's own
      // time limit ends the wait.
      if (n > 0) out.append(buffer, static_cast<size_t>(n));
    }
  }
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
    // Each answer waits for its prompt. A password sent earlier could arrive while echo is still
    // on and show up in `out`.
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
  // Gives a menu that does not wait for the key time to appear. The count must stay at the one
  // menu from loadIn.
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
  // locale decides how long its character is.
  for (const char* locale : {"C", "C.UTF-8"}) {
    SCOPED_TRACE(locale);
    PtySession pty(dir.path(), locale);
    ASSERT_TRUE(pty.waitFor("2 for a linked list:"));
    loadIn(pty);
    // Keys of 3, 3, 5, 3 and 4 bytes. If the pause took only the first byte, the rest would reach
    // the menu as input and bring up an error, which the check for "ERR" would find.
    const std::string keys[] = {"\x1b[A", "\x1bOP", "\x1b[15~", "\xe4\xb8\xad", "\xf0\x9f\x98\x80"};
    // loadIn has shown one menu. The first key thus waits for pause 1 and then menu 2, the fifth
    // for pause 5 and menu 6.
    int menus = 1;
    for (const std::string& key : keys) {
      pty.type("0\n");
      ASSERT_TRUE(pty.waitFor("Press any key", menus));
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
  EXPECT_FALSE(pty.slaveSettings().c_lflag & ECHO) << "echo is off while the password is typed";
  // The byte of Ctrl-C. The terminal turns it into SIGINT only while signal keys are enabled, so
  // hiding the password must not switch them off.
  pty.type("\x03");
  EXPECT_EQ(pty.wait(), 128 + SIGINT);
  // Read after the child has ended, so this is the state a shell would get back.
  termios t = pty.slaveSettings();
  EXPECT_TRUE(t.c_lflag & ECHO);
  EXPECT_TRUE(t.c_lflag & ICANON);
}

TEST_F(Terminal, InterruptAtAPauseRestoresTheTerminal) {
  PtySession pty(dir.path());
  ASSERT_TRUE(pty.waitFor("2 for a linked list:"));
  loadIn(pty);
  pty.type("0\n");
  ASSERT_TRUE(pty.waitFor("Press any key"));
  pty.drain(100);
  // The pause reads without waiting for a whole line, unlike the password prompt, so this is a
  // second state that the signal has to undo.
  EXPECT_FALSE(pty.slaveSettings().c_lflag & ICANON);
  pty.type("\x03");
  EXPECT_EQ(pty.wait(), 128 + SIGINT);
  EXPECT_TRUE(pty.slaveSettings().c_lflag & ICANON);
  EXPECT_TRUE(pty.slaveSettings().c_lflag & ECHO);
}

}  // namespace
}  // namespace mis::test
