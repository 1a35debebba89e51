// Insert, delete and change through the Manager List, on both stores: the
// questions, the refusals and the entry dialog. Which serials the records get
// is each store's rule (tests/stores); here the dialogs only have to edit the
// store the menus carry.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "records/rescue.h"
#include "support/fake_file_system.h"
#include "support/fixture.h"

namespace mis::test {
namespace {

using datagen::record;

// Types scripted answers into the program and compares its screen text with the expected text. A
// Fixture holds the records a run starts from; f.run() plays one script on the chosen store and
// returns the exit status and the output after the first main menu. Scripts open with 2 and a
// password, which leads to the Manager List: 1 inserts, 2 deletes, 3 changes, 4 leaves. One answer
// too many or too few shifts those after it, so script and expected text must change together.
const std::string kNew = "S9 z\n1\n77\n";  // number and name on one line
const std::string kInsert = "Where do you want to insert? (0 means before the first data, etc.)\n";
const std::string kEntered =
    "Number:\nName:\nGender (1 for male, 0 for female):\nScore:\nInput complete!\n";
const std::string kSure = "Are you sure you want to delete this? (1 for yes, 0 for no)\n";

// A score search over every score, from the main menu, and what it shows.
const std::string kListAll = "1\n2\n-32768\n32767\n5\n4\n";
// Matches kListAll from its first answer on: 1 opens the student list, 2 starts the score search,
// the two limits follow, 5 goes back and 4 ends the program.
std::string listedText(const std::string& lines, int total) {
  return studentListText() + "Input the beginning score:\nInput the ending score:\n" + lines +
         "Total: " + std::to_string(total) + studentListText() + mainMenuText();
}

TEST(Editing, TheListShowsWhatTheDialogsDid) {
  const std::vector<Data> two = {record(5, "S1", "a", true, 50), record(6, "S2", "b", false, 60)};
  struct Case {
    std::vector<Data> records;
    std::string input;  // at the Manager List
    // Leaves out the closing Manager List, which the check below adds; a menu between two dialogs
    // has to be written out here.
    std::string shown;  // from the Manager List's first answer to its exit
    std::string listed;
    int total;
  };
  // In the third case the inserts at 1 and then at 0 turn S1 into S1, S9 and then S9, S1, S9.
  // Serials follow the positions here, so the deletion at 3 shows serial 3, and S9 and S1 remain
  // as 1 and 2.
  const Case cases[] = {
      // A change keeps the serial.
      {two, "3\n2\n" + kNew,
       "Where do you want to change?\n" + line(6, "S2", "b", false, 60) +
           "Input the new information\nNumber:\nName:\nGender (1 for male, 0 for female):\n"
           "Score:\nChange complete!\n",
       line(5, "S1", "a", true, 50) + line(6, "S9", "z", true, 77), 2},
      // A declined deletion changes nothing.
      {two, "2\n1\n0\n", "Where do you want to delete?\n" + line(5, "S1", "a", true, 50) + kSure,
       line(5, "S1", "a", true, 50) + line(6, "S2", "b", false, 60), 2},
      // Two insertions and a deletion: each dialog sees what the last one left.
      {{record(1, "S1", "a", true, 50)},
       "1\n1\n" + kNew + "1\n0\n" + kNew + "2\n3\n1\n",
       kInsert + kEntered + managerListText() + kInsert + kEntered + managerListText() +
           "Where do you want to delete?\n" + line(3, "S9", "z", true, 77) + kSure +
           "Delete complete!\n",
       line(1, "S9", "z", true, 77) + line(2, "S1", "a", true, 50),
       2},
  };
  for (Structure st : kBothStructures) {
    for (const Case& c : cases) {
      Fixture f(c.records);
      Driven d = f.run(st, "2\npw\n" + c.input + "4\n" + kListAll);
      EXPECT_EQ(d.status, 0);
      EXPECT_EQ(d.out, kAskPassword + managerListText() + c.shown + managerListText() +
                           mainMenuText() + listedText(c.listed, c.total))
          << name(st) << " " << c.input;
    }
  }
}

// With n records an insert takes positions 0 to n, a delete or a change 1 to n. A refused position
// is not asked for again: the Manager List comes back, so the closing "4\n4\n" is read as menu
// choices.
TEST(Editing, PositionsOutOfRangeAreRefused) {
  struct Case {
    Structure st;
    size_t records;
    std::string input;
    std::string shown;
  };
  const Structure S = Structure::Sequential, L = Structure::Linked;
  const std::string& ins = kInsert;
  const std::string del = "Where do you want to delete?\n";
  const std::string chg = "Where do you want to change?\n";
  // With one record left, a delete is refused before the position question, so those two scripts
  // hold no position. An empty store does ask, and refuses 0 and 1 alike.
  const std::vector<Case> cases = {
      {S, 2, "1\n3\n", ins + kError},
      {S, 2, "1\n-1\n", ins + kError},
      {L, 2, "1\n3\n", ins + kError},
      {L, 2, "1\n-1\n", ins + kError},
      {S, 2, "1\nx\n", ins + kError},
      {L, 2, "1\nx\n", ins + kError},
      {S, 2, "2\n0\n", del + kError},
      {S, 2, "2\n3\n", del + kError},
      {L, 2, "2\n0\n", del + kError},
      {L, 2, "2\n3\n", del + kError},
      {S, 0, "2\n1\n", del + kError},
      {L, 0, "2\n1\n", del + kError},
      {S, 0, "2\n0\n", del + kError},
      {L, 0, "2\n0\n", del + kError},
      {S, 2, "3\n0\n", chg + kError},
      {S, 2, "3\n3\n", chg + kError},
      {L, 2, "3\n0\n", chg + kError},
      {L, 2, "3\n3\n", chg + kError},
      {S, 0, "3\n1\n", chg + kError},
      {L, 0, "3\n1\n", chg + kError},
      {S, 1, "2\n", "\aERR: Data can't be deleted to empty.\n"},
      {L, 1, "2\n", "\aERR: Data can't be deleted to empty.\n"},
  };
  for (const Case& c : cases) {
    Fixture f(datagen::randomRecords(c.records));
    Driven d = f.run(c.st, "2\npw\n" + c.input + "4\n4\n");
    EXPECT_EQ(d.status, 0);
    EXPECT_EQ(d.out,
              kAskPassword + managerListText() + c.shown + managerListText() + mainMenuText())
        << name(c.st) << " " << c.records << " records: " << c.input;
  }
}

// The first insert is refused before a position is asked for, so the 2 after it is already the
// delete choice. Answers 200 and 1 remove the last record, 1 and 199 insert behind the 199 left,
// and the next 1 meets a full table again.
TEST(Editing, TableOf200RefusesInsertUntilADelete) {
  const std::vector<Data> records = datagen::randomRecords(200);
  Fixture f(records);
  Driven d = f.run(Structure::Sequential, "2\npw\n1\n2\n200\n1\n1\n199\n" + kNew + "1\n4\n4\n");
  // After the delete, one insert works and the next is refused again.
  const std::string full = "\aERR: Data is full.\n";
  char last[kRecordLineMax];
  EXPECT_EQ(d.out, kAskPassword + managerListText() + full + managerListText() +
                       "Where do you want to delete?\n" +
                       std::string(last, formatRecordLine(records[199], last)) + kSure +
                       "Delete complete!\n" + managerListText() + kInsert + kEntered +
                       managerListText() + full + managerListText() + mainMenuText());
}

TEST(Editing, EntryDialogTranscript) {
  // Type-ahead "1 1" takes the position; a too-long number and name are
  // refused; two words for a name keep the first; gender and score are asked
  // until valid.
  Fixture f({record(1, "S1", "a", true, 50)});
  // A number may have ten characters, a name nine. The 9 in "1 9" is dropped: as type-ahead it
  // would have been a valid score, yet the listing shows 100. Scores -1, 101 and x are refused,
  // while 100, the upper limit, is taken.
  const std::string input =
      "1 1\nS1234567890\nS123456789\nNAME456789\nNAME45678 second word\n2\nx\n1 9\n-1\n101\n"
      "x\n100\n4\n1\n2\n0\n100\n5\n4\n";
  // Both runs expect a total of 2, so the record inserted in the first must not reach the data
  // that the second loads.
  for (Structure st : kBothStructures) {
    Driven d = f.run(st, "2\npw\n" + input);
    EXPECT_EQ(d.out,
              kAskPassword + managerListText() + kInsert + "Number:\n" + kError +
                  "Number:\nName:\n" + kError + "Name:\nGender (1 for male, 0 for female):\n" +
                  kError + "Gender (1 for male, 0 for female):\n" + kError +
                  "Gender (1 for male, 0 for female):\nScore:\n" + kError + "Score:\n" + kError +
                  "Score:\n" + kError + "Score:\nInput complete!\n" + managerListText() +
                  mainMenuText() + studentListText() +
                  "Input the beginning score:\nInput the ending score:\n" +
                  line(1, "S1", "a", true, 50) + line(2, "S123456789", "NAME45678", true, 100) +
                  "Total: 2" + studentListText() + mainMenuText())
        << name(st);
  }
}

TEST(Editing, DeleteConfirmationAndChangeTranscripts) {
  Fixture f({record(1, "S1", "a", true, 50), record(2, "S2", "b", false, 60)});
  for (Structure st : kBothStructures) {
    // Neither 7 nor x answers the question, so it comes twice more before 1 confirms. The change
    // then works on the one record left.
    Driven d = f.run(st, "2\npw\n2 2\n7\nx\n1\n3\n1\nS3 c\n0\n70\n4\n4\n");
    EXPECT_EQ(d.out, kAskPassword + managerListText() + "Where do you want to delete?\n" +
                         line(2, "S2", "b", false, 60) + kSure + kError + kSure + kError + kSure +
                         "Delete complete!\n" + managerListText() +
                         "Where do you want to change?\n" + line(1, "S1", "a", true, 50) +
                         "Input the new information\nNumber:\nName:\n"
                         "Gender (1 for male, 0 for female):\nScore:\nChange complete!\n" +
                         managerListText() + mainMenuText())
        << name(st);
  }
}

TEST(Editing, WrongPasswordLeavesTheStoreAsItWas) {
  Fixture f({record(1, "S1", "a", true, 90), record(2, "S2", "b", true, 90)});
  for (Structure st : kBothStructures) {
    Driven d = f.run(st, "2\nnope\n1\n3\n5\n4\n");
    const std::string expected = kAskPassword + "\aERR: Wrong password.\n" + mainMenuText();
    EXPECT_EQ(d.out.substr(0, expected.size()), expected);
    // A score of 90 still belongs to 81 to 90. The count of 2 and the average show that both
    // records are there after the refusal.
    EXPECT_NE(d.out.find("81 to 90: 2\n91 to 100: 0\nAverage: 90.00\n"), std::string::npos);
  }
}

// What a rescue would write at any moment: the records as the walk it was
// given shows them, once an edit has completed and until a file has them.
class SnapshotRescue : public Rescue {
 public:
  void watch(const std::string& dataFile, RecordWalk records) override {
    watched = dataFile;
    records_ = records;
    unsaved_ = false;
  }
  void forget() override {
    records_ = {};
    unsaved_ = false;
  }
  void saved() override { unsaved_ = false; }
  void rescueNow() override {}
  // The records' bytes; nullopt when nothing would be written.
  std::optional<std::string> rescued() const {
    if (!unsaved_ || records_.walk == nullptr) return std::nullopt;
    std::string bytes;
    auto take = [](const Data& record, void* context) {
      unsigned char data[kRecordSize];
      encodeData(record, data);
      static_cast<std::string*>(context)->append(reinterpret_cast<char*>(data), kRecordSize);
      return true;
    };
    records_.walk(records_.store, take, &bytes);
    return bytes;
  }
  std::string watched;

 protected:
  void beginEdit() override {}
  void endEdit() override { unsaved_ = true; }

 private:
  RecordWalk records_;
  bool unsaved_ = false;
};

// Input a byte at a time, with `tap` run before each read: wherever the
// dialog waits, a signal may come.
class TappedInput : public InputSource {
 public:
  TappedInput(std::string data, std::function<void()> tap)
      : data_(std::move(data)), tap_(std::move(tap)) {}
  long read(char* buffer, size_t) override {
    tap_();
    if (pos_ == data_.size()) return 0;
    buffer[0] = data_[pos_++];
    return 1;
  }

 private:
  std::string data_;
  std::function<void()> tap_;
  size_t pos_ = 0;
};

TEST(Editing, ARescueSeesOnlyWholeEdits) {
  // An insertion, a deletion and a change, then the export: read by read, a
  // rescue writes nothing, then each edit's records in turn, never a record
  // half entered or a store half changed, then nothing again.
  Fixture f({record(1, "S1", "a", true, 50), record(2, "S2", "b", false, 60),
             record(3, "S3", "c", true, 70)});
  const std::string edits = "2\npw\n1\n1\nS9 z\n1\n77\n2\n1\n1\n3\n2\nS8 y\n0\n55\n4\n";
  const std::string inserted =
      datagen::encode({record(1, "S1", "a", true, 50), record(2, "S9", "z", true, 77),
                       record(3, "S2", "b", false, 60), record(4, "S3", "c", true, 70)});
  const std::string deleted =
      datagen::encode({record(1, "S9", "z", true, 77), record(2, "S2", "b", false, 60),
                       record(3, "S3", "c", true, 70)});
  const std::string changed =
      datagen::encode({record(1, "S9", "z", true, 77), record(2, "S8", "y", false, 55),
                       record(3, "S3", "c", true, 70)});
  for (Structure st : kBothStructures) {
    SnapshotRescue rescue;
    std::vector<std::optional<std::string>> seen;
    TappedInput in(f.load(st) + edits + "1\n4\n" + f.file("out") + "\n5\n4\n", [&] {
      std::optional<std::string> now = rescue.rescued();
      if (seen.empty() || seen.back() != now) seen.push_back(now);
    });
    StringOutput out;
    NoTerminal terminal;
    EXPECT_EQ(
        runProgram({in, out, terminal, heapNodeAllocator(), systemFileSystem(), nullptr, &rescue}),
        0);
    EXPECT_EQ(rescue.watched, f.file("data.dat"));
    using Seen = std::vector<std::optional<std::string>>;
    EXPECT_EQ(seen, (Seen{std::nullopt, inserted, deleted, changed, std::nullopt})) << name(st);
  }
}

// Only a regular file holds the records: an export to a device (as
// /dev/null, a terminal or a FIFO) says "Complete!", and the edit is still
// one that no file has.
TEST(Editing, AnExportToADeviceIsNoSaving) {
  const std::vector<Data> records = {record(1, "S1", "a", true, 50)};
  const std::string edited =
      datagen::encode({record(1, "S1", "a", true, 50), record(2, "S9", "z", true, 77)});
  for (Structure st : kBothStructures) {
    const std::string target = st == Structure::Sequential ? "out.txt" : "out";
    for (bool device : {true, false}) {
      FakeFileSystem files;
      files.put("data.dat", datagen::encode(records));
      if (device) {
        FakeFileSystem::File node;
        node.kind = FileKind::Device;
        files.add(target, node);
      }
      SnapshotRescue rescue;
      // What a rescue would write as the last key is read, after the export.
      std::optional<std::string> last;
      TappedInput in(loadAnswers(st, "data.dat") + "2\npw\n1\n1\nS9 z\n1\n77\n4\n1\n4\nout\n5\n4\n",
                     [&] { last = rescue.rescued(); });
      StringOutput out;
      NoTerminal terminal;
      EXPECT_EQ(runProgram({in, out, terminal, heapNodeAllocator(), files, nullptr, &rescue}), 0);
      EXPECT_NE(out.text.find("Please input the name of the file:\nComplete!\n"), std::string::npos)
          << name(st);
      EXPECT_EQ(last, device ? std::optional(edited) : std::nullopt)
          << name(st) << (device ? ", a device" : ", a file");
    }
  }
}

}  // namespace
}  // namespace mis::test
