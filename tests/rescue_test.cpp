// The real binary in a pseudo-terminal, ended by a signal or a closed window
// after edits: which records it rescues, in which file, and when it writes
// nothing. Under wine, whose console makes a control event of a Ctrl-C
// alone (it ends the program for a signal, and for a closed terminal it
// ends the input), the Windows build's rescue is tested through Ctrl-C.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "datagen.h"
#include "support/files.h"
#include "support/process.h"
#include "support/pty.h"

namespace mis::test {
namespace {

using datagen::record;

const std::vector<Data> kClass = {record(1, "S1", "Li", true, 87), record(2, "S2", "Wu", false, 93),
                                  record(3, "S3", "Ma", true, 70)};

// An insertion at 0, a deletion of position 2 and a change of position 3,
// from the main menu back to it; and the records they leave, the same in
// both stores.
const std::string kEdits = "2\npw\n1\n0\nS9 Zh\n1\n60\n2\n2\n1\n3\n3\nS8 Qi\n0\n55\n4\n";
const std::vector<Data> kEdited = {record(1, "S9", "Zh", true, 60),
                                   record(2, "S2", "Wu", false, 93),
                                   record(3, "S8", "Qi", false, 55)};

// Loads `file` into the store that `answer` chooses ("1" or "2"), up to the
// main menu.
void load(PtySession& pty, const std::string& answer, const std::string& file = "class.dat",
          int listingMs = 30000) {
  ASSERT_TRUE(pty.waitFor("2 for a linked list:"));
  loadAtTerminal(pty, answer, file, "pw", listingMs);
}

// Types `input` at the main menu and waits until the main menu is back.
void typeAtMainMenu(PtySession& pty, const std::string& input) {
  int menus = pty.count("4-Exit\r\n");
  pty.type(input);
  ASSERT_TRUE(pty.waitFor("4-Exit\r\n", menus + 1)) << pty.out;
  pty.drain(50);
}

// The files whose names begin with "class.dat.save" in `folder`.
std::vector<std::string> rescuesIn(const std::string& folder) {
  std::vector<std::string> found;
  for (const std::string& name : namesIn(folder)) {
    if (name.rfind("class.dat.save", 0) == 0) found.push_back(name);
  }
  return found;
}

int modeOf(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

// How a session ends, and the status that ending gives.
struct Ending {
  const char* name;
  std::function<void(PtySession&)> end;
  std::vector<int> statuses;  // any of these
  bool hangupIgnored = false;
  bool terminalLeft = true;  // where the program's last words are seen
  bool underWine = false;    // a control event under wine too
};

bool underWine() { return programUnderTest().launched(); }

const Ending kSignals[] = {
    {"SIGHUP", [](PtySession& pty) { pty.signal(SIGHUP); }, {128 + SIGHUP}},
    {"SIGTERM", [](PtySession& pty) { pty.signal(SIGTERM); }, {128 + SIGTERM}},
    {"Ctrl-C", [](PtySession& pty) { pty.type("\x03"); }, {128 + SIGINT}, false, true, true},
    {"Ctrl-\\", [](PtySession& pty) { pty.type("\x1c"); }, {128 + SIGQUIT}},
    // The terminal's handler restores its settings first, then the records
    // are rescued.
    {"Ctrl-C at a key pause",
     [](PtySession& pty) {
       pty.type("0\n");
       ASSERT_TRUE(pty.waitFor("Press any key"));
       pty.drain(50);
       pty.type("\x03");
     },
     {128 + SIGINT}},
    // Echo off: every exit hook has its part, the terminal's first.
    {"SIGTERM at the password question",
     [](PtySession& pty) {
       pty.type("3\n");
       ASSERT_TRUE(pty.waitFor("Please enter the password"));
       pty.drain(50);
       ASSERT_FALSE(pty.slaveSettings().c_lflag & ECHO);
       pty.signal(SIGTERM);
     },
     {128 + SIGTERM}},
    // The kernel sends the session's leader SIGHUP and ends its input; which
    // of them the program sees first is a race.
    {"closed window", [](PtySession& pty) { pty.hangUp(); }, {128 + SIGHUP, 1}, false, false},
    // Without SIGHUP only the input ends, on a terminal that is gone.
    {"closed window, nohup", [](PtySession& pty) { pty.hangUp(); }, {1}, true, false},
};

TEST(Rescue, EditsAreRescuedOnEverySignalInBothStores) {
  if (!havePseudoTerminals()) GTEST_SKIP() << kNoPseudoTerminals;
  for (const char* store : {"1", "2"}) {
    for (const Ending& ending : kSignals) {
      if (underWine() && !ending.underWine) continue;
      SCOPED_TRACE(std::string(store == std::string("1") ? "sequential, " : "linked, ") +
                   ending.name);
      TempDir dir;
      datagen::writeDataFile(dir.file("class.dat"), kClass);
      PtyOptions options;
      options.hangupIgnored = ending.hangupIgnored;
      PtySession pty(dir.path(), options);
      load(pty, store);
      typeAtMainMenu(pty, kEdits);
      ending.end(pty);
      int status = pty.wait();
      ASSERT_EQ(rescuesIn(dir.path()), std::vector<std::string>{"class.dat.save"});
      EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"class.dat", "class.dat.save"}))
          << "nothing else left";
      EXPECT_EQ(readFile(dir.file("class.dat.save")), datagen::encode(kEdited));
      EXPECT_EQ(readFile(dir.file("class.dat")), datagen::encode(kClass)) << "left alone";
      if (underWine()) {
        // Its status and the file's mode are wine's (tests/console says how
        // a Ctrl-C ends a program there).
        EXPECT_NE(status, -1);
      } else {
        EXPECT_NE(std::find(ending.statuses.begin(), ending.statuses.end(), status),
                  ending.statuses.end())
            << status;
        EXPECT_EQ(modeOf(dir.file("class.dat.save")), 0600);
      }
      if (ending.terminalLeft) {
        if (!underWine()) {
          EXPECT_TRUE(pty.slaveSettings().c_lflag & ICANON);
          EXPECT_TRUE(pty.slaveSettings().c_lflag & ECHO);
        }
        EXPECT_NE(pty.out.find("mis: the unsaved records are in class.dat.save\r\n"),
                  std::string::npos)
            << pty.out;
      }
    }
  }
}

TEST(Rescue, NothingIsWrittenWithoutAnEditNoFileHas) {
  if (!havePseudoTerminals()) GTEST_SKIP() << kNoPseudoTerminals;
  if (underWine()) GTEST_SKIP() << "signals, and the end of input, are no console events in wine";
  struct Case {
    const char* what;
    const char* store;
    std::string input;  // at the main menu
    const char* until;  // what shows the input was taken, once more
    int signal;         // then sent; 0: the session ends by itself
    int status;
    std::optional<std::vector<Data>> rescued;
  };
  const char* menu = "4-Exit\r\n";
  const std::string exportData = "1\n4\nout.dat\n5\n";
  const Case cases[] = {
      {"no edit", "1", "1\n5\n", menu, SIGHUP, 128 + SIGHUP, std::nullopt},
      {"a declined deletion", "2", "2\npw\n2\n1\n0\n4\n", menu, SIGHUP, 128 + SIGHUP, std::nullopt},
      {"a refused position", "1", "2\npw\n3\n9\n4\n", menu, SIGHUP, 128 + SIGHUP, std::nullopt},
      {"edits, then the data file export", "2", kEdits + exportData, menu, SIGTERM, 128 + SIGTERM,
       std::nullopt},
      // The sequential store's "4-Output a file" writes text, and counts.
      {"edits, then the text export", "1", kEdits + "1\n4\nout\n5\n", menu, SIGTERM, 128 + SIGTERM,
       std::nullopt},
      {"an export, then an edit", "2", exportData + kEdits, menu, SIGTERM, 128 + SIGTERM, kEdited},
      {"edits, then an export that failed", "1", kEdits + "1\n4\nno/such/out\n5\n", menu, SIGTERM,
       128 + SIGTERM, kEdited},
      // Signalled at the structure choice that follows.
      {"edits, then 2-Initialize", "2", kEdits + "3\npw\n2\n", "2 for a linked list:", SIGHUP,
       128 + SIGHUP, std::nullopt},
      {"edits, then 4-Exit", "1", kEdits + "4\n", nullptr, 0, 0, std::nullopt},
      {"edits, then the end of input", "2", kEdits + "\x04", nullptr, 0, 1, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    datagen::writeDataFile(dir.file("class.dat"), kClass);
    PtySession pty(dir.path());
    load(pty, c.store);
    int shown = c.until ? pty.count(c.until) : 0;
    pty.type(c.input);
    if (c.until) {
      ASSERT_TRUE(pty.waitFor(c.until, shown + 1)) << pty.out;
      pty.drain(50);
      pty.signal(c.signal);
    }
    EXPECT_EQ(pty.wait(), c.status);
    if (c.rescued) {
      EXPECT_EQ(rescuesIn(dir.path()), std::vector<std::string>{"class.dat.save"});
      EXPECT_EQ(readFile(dir.file("class.dat.save")), datagen::encode(*c.rescued));
    } else {
      EXPECT_EQ(rescuesIn(dir.path()), std::vector<std::string>{});
      EXPECT_EQ(pty.out.find("unsaved records"), std::string::npos);
    }
  }
}

TEST(Rescue, AnExistingNameIsNeverReplaced) {
  if (!havePseudoTerminals()) GTEST_SKIP() << kNoPseudoTerminals;
  // A file, and a link to a file that does not exist yet: both names are
  // taken, and nothing is written through the link. (A link of this system
  // means nothing to Windows: under wine the first name is a file too.)
  TempDir dir;
  datagen::writeDataFile(dir.file("class.dat"), kClass);
  writeFile(dir.file("class.dat.save.1"), "earlier");
  if (underWine()) {
    writeFile(dir.file("class.dat.save"), "first");
  } else {
    std::filesystem::create_symlink(dir.file("elsewhere"), dir.file("class.dat.save"));
  }
  PtySession pty(dir.path());
  load(pty, "2");
  typeAtMainMenu(pty, kEdits);
  pty.type("\x03");
  EXPECT_NE(pty.wait(), -1);
  EXPECT_EQ(readFile(dir.file("class.dat.save.1")), "earlier");
  if (underWine()) {
    EXPECT_EQ(readFile(dir.file("class.dat.save")), "first");
  } else {
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("class.dat.save")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("elsewhere")));
    EXPECT_EQ(modeOf(dir.file("class.dat.save.2")), 0600);
  }
  EXPECT_EQ(readFile(dir.file("class.dat.save.2")), datagen::encode(kEdited));
  EXPECT_NE(pty.out.find("the unsaved records are in class.dat.save.2\r\n"), std::string::npos);
}

TEST(Rescue, AFolderThatCannotTakeItGivesTheNextPlace) {
  if (!havePseudoTerminals()) GTEST_SKIP() << kNoPseudoTerminals;
  if (underWine()) GTEST_SKIP() << "a signal is no console event in wine";
  // The data file's folder, then the current one, go away while the dialog
  // runs (which even root cannot write into).
  struct Case {
    const char* removed;  // under the test's folder
    bool home;            // HOME is set
    std::string rescue;   // where the records go; "" for nowhere
  };
  const Case cases[] = {
      {"work/sub", true, "work/class.dat.save"},
      {"work", true, "home/class.dat.save"},
      {"work", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.removed) + (c.home ? "" : ", no home"));
    TempDir dir;
    std::filesystem::create_directories(dir.file("work/sub"));
    std::filesystem::create_directories(dir.file("home"));
    datagen::writeDataFile(dir.file("work/sub/class.dat"), kClass);
    PtyOptions options;
    options.env = {"HOME=" + (c.home ? dir.file("home") : "")};
    PtySession pty(dir.file("work"), options);
    load(pty, "1", "sub/class.dat");
    typeAtMainMenu(pty, kEdits);
    std::filesystem::remove_all(dir.file(c.removed));
    pty.signal(SIGHUP);
    EXPECT_EQ(pty.wait(), 128 + SIGHUP);
    if (c.rescue.empty()) {
      EXPECT_EQ(rescuesIn(dir.file("home")), std::vector<std::string>{});
      EXPECT_NE(pty.out.find("mis: the unsaved records could not be written\r\n"),
                std::string::npos)
          << pty.out;
    } else {
      EXPECT_EQ(readFile(dir.file(c.rescue)), datagen::encode(kEdited));
    }
  }
}

// A chain of a million records is rescued whole, by the handler's blocks.
TEST(Rescue, MillionRecords) {
  if (!havePseudoTerminals()) GTEST_SKIP() << kNoPseudoTerminals;
  if (underWine()) GTEST_SKIP() << "a million records on wine's console take too long";
  TempDir dir;
  std::vector<Data> records = datagen::randomRecords(1000000);
  ASSERT_TRUE(datagen::writeDataFile(dir.file("class.dat"), records));
  PtySession pty(dir.path());
  load(pty, "2", "class.dat", 120000);
  typeAtMainMenu(pty, "2\npw\n1\n0\nS0 New\n1\n99\n4\n");
  pty.signal(SIGTERM);
  EXPECT_EQ(pty.wait(60000), 128 + SIGTERM);
  // From the new record on, serials follow the positions.
  records.insert(records.begin(), record(0, "S0", "New", true, 99));
  for (size_t i = 0; i < records.size(); ++i) records[i].iSerial = static_cast<int32_t>(i + 1);
  std::string rescued = readFile(dir.file("class.dat.save"));
  EXPECT_EQ(rescued.size(), records.size() * kRecordSize);
  EXPECT_TRUE(rescued == datagen::encode(records));
}

// The rescue's message shows the file's name as every name from outside is
// shown: a control as "?", a name in UTF-8 as it is.
TEST(Rescue, TheMessageShowsTheNameAsNamesAreShown) {
  if (!havePseudoTerminals()) GTEST_SKIP() << kNoPseudoTerminals;
  if (underWine()) GTEST_SKIP() << "these names are no Windows names";
  const struct {
    std::string file;
    std::string shown;
  } cases[] = {
      {"c\x1b]0;x\alass.dat", "c?]0;x?lass.dat.save"},
      {"\xE7\x8F\xAD.dat", "\xE7\x8F\xAD.dat.save"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    datagen::writeDataFile(dir.file(c.file), kClass);
    PtySession pty(dir.path());
    load(pty, "2", c.file);
    typeAtMainMenu(pty, kEdits);
    pty.signal(SIGTERM);
    EXPECT_EQ(pty.wait(), 128 + SIGTERM);
    EXPECT_NE(pty.out.find("the unsaved records are in " + c.shown + "\r\n"), std::string::npos)
        << pty.out;
    EXPECT_EQ(readFile(dir.file(c.file + ".save")), datagen::encode(kEdited));
  }
}

// A rescue cut short by SIGKILL, as a session manager sends after its
// grace period: the records go into a file whose name says it is
// incomplete, and only a whole file is ever called class.dat.save.
TEST(Rescue, AKilledRescueIsNeverUnderTheFinalName) {
  if (!havePseudoTerminals()) GTEST_SKIP() << kNoPseudoTerminals;
  if (underWine()) GTEST_SKIP() << "a million records on wine's console take too long";
  TempDir dir;
  ASSERT_TRUE(datagen::writeRandomDataFile(dir.file("class.dat"), 1000000));
  const uintmax_t whole = (1000000 + 1) * uintmax_t{kRecordSize};
  PtySession pty(dir.path());
  load(pty, "2", "class.dat", 120000);
  typeAtMainMenu(pty, "2\npw\n1\n0\nS0 New\n1\n99\n4\n");
  pty.signal(SIGHUP);
  // Killed as soon as the rescue has begun its file.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (rescuesIn(dir.path()).empty() && std::chrono::steady_clock::now() < deadline) {
  }
  pty.signal(SIGKILL);
  pty.wait(60000);
  std::vector<std::string> rescues = rescuesIn(dir.path());
  ASSERT_FALSE(rescues.empty()) << "the rescue never began";
  for (const std::string& name : rescues) {
    uintmax_t size = std::filesystem::file_size(dir.file(name));
    if (name == "class.dat.save") {
      EXPECT_EQ(size, whole) << "a cut rescue under the final name";
    } else {
      EXPECT_EQ(name, "class.dat.save.incomplete");
    }
  }
}

}  // namespace
}  // namespace mis::test
