// The real binary in a pseudo-terminal: single-key pauses, keys that send
// several bytes, hidden passwords, and the terminal put back after a signal.
// The program under test may be the Windows build under wine, whose console
// then sits between it and the terminal.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <string>
#include <vector>

#include "datagen.h"
#include "support/process.h"
#include "support/pty.h"

namespace mis::test {
namespace {

class Terminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!havePseudoTerminals()) GTEST_SKIP() << kNoPseudoTerminals;
    datagen::writeDataFile(dir.file("c.dat"), {datagen::record(1, "S1", "Li", true, 87)});
  }
  // Up to the main menu, with the password typed after its prompts.
  void loadIn(PtySession& pty) { loadAtTerminal(pty, "1", "c.dat", "hunter2"); }
  TempDir dir;
};

// A data file's number and name that would retitle and clear the window:
// `mis export DATA -` shows their control bytes as "?" on a terminal, as
// `mis list` does, and writes them as they are to a pipe.
TEST(CommandAtATerminal, ExportToStandardOutputShowsNoControlBytes) {
  if (programUnderTest().launched()) GTEST_SKIP() << "wine's console draws its own screen";
  if (!havePseudoTerminals()) GTEST_SKIP() << kNoPseudoTerminals;
  TempDir dir;
  datagen::writeDataFile(dir.file("c.dat"),
                         {datagen::record(1, "\x1b]2;PWNED\x07", "\x1b[2J", true, 87)});
  const std::string row = "1,\x1b]2;PWNED\x07,\x1b[2J,\xE7\x94\xB7,87\r\n";
  for (const char* command : {"export", "list"}) {
    PtyOptions options;
    options.args = {command, "c.dat"};
    if (options.args[0] == "export") options.args.push_back("-");
    PtySession pty(dir.path(), options);
    EXPECT_EQ(pty.wait(), 0) << command;
    EXPECT_EQ(pty.out.find_first_of("\x1b\x07"), std::string::npos) << command << ": " << pty.out;
    EXPECT_NE(pty.out.find("?]2;PWNED?"), std::string::npos) << command << ": " << pty.out;
    EXPECT_NE(pty.out.find("?[2J"), std::string::npos) << command << ": " << pty.out;
  }
  ProcessOptions piped;
  piped.cwd = dir.path();
  piped.args = {"export", "c.dat", "-"};
  EXPECT_NE(runNativeMis("", piped).out.find(row), std::string::npos);
}

// GBK pairs that an 8-bit terminal takes for C1 controls (OSC ... ST, CSI)
// in a data file's number and name: on a terminal in the C locale, whose
// bytes pass unconverted, the dialog's record lines and `mis list` show each
// as "?"; a pipe gets the bytes as they are.
TEST(CommandAtATerminal, GbkPairsThatAreC1ControlsShowAsQuestionMarksInTheCLocale) {
  if (programUnderTest().launched()) GTEST_SKIP() << "wine's console draws its own screen";
  if (!havePseudoTerminals()) GTEST_SKIP() << kNoPseudoTerminals;
  TempDir dir;
  datagen::writeDataFile(dir.file("c.dat"), {datagen::record(1,
                                                             "\xC2\x9D"
                                                             "2;PWN\xC2\x9C",
                                                             "\xC2\x9B"
                                                             "2J\x9B\x40",
                                                             true, 87)});
  const std::string shown = "1\t?2;PWN?\t?2J?\t";
  PtyOptions options;
  options.args = {"list", "c.dat"};
  PtySession listed(dir.path(), options);
  EXPECT_EQ(listed.wait(), 0);
  PtySession dialog(dir.path());
  ASSERT_TRUE(dialog.waitFor("2 for a linked list:"));
  loadAtTerminal(dialog, "1", "c.dat", "pw");
  dialog.type("4\n");
  EXPECT_EQ(dialog.wait(), 0);
  for (const PtySession* pty : {&listed, &dialog}) {
    EXPECT_EQ(pty->out.find_first_of("\x9B\x9C\x9D"), std::string::npos) << pty->out;
    EXPECT_NE(pty->out.find(shown), std::string::npos) << pty->out;
  }
  ProcessOptions piped;
  piped.cwd = dir.path();
  piped.env = {"LC_ALL=C"};
  piped.args = {"list", "c.dat"};
  EXPECT_NE(runNativeMis("", piped).out.find("1\t\xC2\x9D"
                                             "2;PWN\xC2\x9C\t\xC2\x9B"
                                             "2J\x9B\x40\t"),
            std::string::npos);
}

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

// Ctrl-Z while the password is typed: the user's settings while the program
// is stopped, the hidden typing again after `fg`, and the typing hidden
// through to the main menu.
TEST_F(Terminal, StopAtPasswordGivesTheSettingsBackUntilFg) {
  if (programUnderTest().launched()) GTEST_SKIP() << "a Windows console has no job control";
  PtyOptions options;
  options.job = true;
  PtySession pty(dir.path(), options);
  ASSERT_TRUE(pty.waitFor("2 for a linked list:"));
  pty.type("1\n");
  ASSERT_TRUE(pty.waitFor("original file:"));
  pty.type("c.dat\n");
  ASSERT_TRUE(pty.waitFor("finishing with \"enter\""));
  pty.drain(100);
  ASSERT_FALSE(pty.slaveSettings().c_lflag & ECHO);
  pty.type("\x1a");
  ASSERT_TRUE(pty.stopped()) << pty.out;
  termios whileStopped = pty.slaveSettings();
  EXPECT_TRUE(whileStopped.c_lflag & ECHO);
  EXPECT_TRUE(whileStopped.c_lflag & ICANON);
  pty.continueJob();
  for (int i = 0; i < 100 && (pty.slaveSettings().c_lflag & ECHO); ++i) pty.drain(20);
  EXPECT_FALSE(pty.slaveSettings().c_lflag & ECHO) << "hidden again after fg";
  pty.type("hunter2\n");
  ASSERT_TRUE(pty.waitFor("Input again to confirm:"));
  pty.type("hunter2\n");
  ASSERT_TRUE(pty.waitFor("Initialization complete!"));
  pty.type("k");
  ASSERT_TRUE(pty.waitFor("4-Exit"));
  pty.type("4\n");
  EXPECT_EQ(pty.wait(), 0);
  EXPECT_EQ(pty.out.find("hunter2"), std::string::npos) << pty.out;
  EXPECT_TRUE(pty.slaveSettings().c_lflag & ECHO);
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
