// Insert, delete and change through the Manager List, on both stores: the
// serial rules of each store, the refusals, and the entry dialog.
#include <gtest/gtest.h>

#include <utility>

#include "support/fixture.h"

namespace mis::test {
namespace {

using datagen::record;

std::vector<Data> withSerials(const std::vector<int32_t>& serials) {
  std::vector<Data> records;
  for (size_t i = 0; i < serials.size(); ++i) {
    records.push_back(
        record(serials[i], "N" + std::to_string(i), std::string(1, char('a' + i)), true, 50));
  }
  return records;
}

// The records as (serial, name), listed by a score search over every score.
std::vector<std::pair<int, std::string>> listing(const Fixture& f, Structure st,
                                                 const std::string& managerInput) {
  Driven d = f.run(st, "2\npw\n" + managerInput + "4\n1\n2\n-32768\n32767\n5\n4\n");
  EXPECT_EQ(d.status, 0) << d.out;
  size_t from = d.out.rfind("Input the ending score:\n");
  std::vector<std::pair<int, std::string>> rows;
  if (from == std::string::npos) return rows;
  std::string rest = d.out.substr(from + 24);
  size_t pos = 0;
  while (pos < rest.size() && rest.compare(pos, 5, "Total") != 0 && rest[pos] != '\a') {
    size_t end = rest.find('\n', pos);
    std::string row = rest.substr(pos, end - pos);
    size_t t1 = row.find('\t'), t2 = row.find('\t', t1 + 1), t3 = row.find('\t', t2 + 1);
    rows.emplace_back(std::stoi(row.substr(0, t1)), row.substr(t2 + 1, t3 - t2 - 1));
    pos = end + 1;
  }
  return rows;
}

const std::string kNew = "S9 z\n1\n77\n";  // number and name on one line

TEST(Editing, SerialRules) {
  using Rows = std::vector<std::pair<int, std::string>>;
  struct Case {
    Structure st;
    std::vector<int32_t> serials;
    std::string input;
    Rows expected;
  };
  const Structure S = Structure::Sequential, L = Structure::Linked;
  const Case cases[] = {
      {S, {1, 2, 3}, "1\n0\n" + kNew, {{1, "z"}, {2, "a"}, {3, "b"}, {4, "c"}}},
      {S, {1, 2, 3}, "1\n3\n" + kNew, {{1, "a"}, {2, "b"}, {3, "c"}, {4, "z"}}},
      {S, {5, 6, 7}, "1\n1\n" + kNew, {{5, "a"}, {6, "z"}, {7, "b"}, {8, "c"}}},
      {S, {5, 6, 7}, "1\n3\n" + kNew, {{5, "a"}, {6, "b"}, {7, "c"}, {4, "z"}}},
      {S, {1, 2, 3, 4}, "2\n2\n1\n", {{1, "a"}, {2, "c"}, {3, "d"}}},
      {S, {1, 2, 3, 4}, "2\n4\n1\n", {{1, "a"}, {2, "b"}, {3, "c"}}},
      {S, {}, "1\n0\n" + kNew, {{1, "z"}}},
      {L, {5, 6, 7}, "1\n1\n" + kNew, {{5, "a"}, {2, "z"}, {3, "b"}, {4, "c"}}},
      {L, {5, 6, 7}, "1\n3\n" + kNew, {{5, "a"}, {6, "b"}, {7, "c"}, {4, "z"}}},
      {L, {5, 6, 7}, "2\n1\n1\n", {{5, "b"}, {6, "c"}}},
      {L, {1, 2, 3, 4}, "2\n2\n1\n", {{1, "a"}, {2, "c"}, {3, "d"}}},
      {L, {}, "1\n0\n" + kNew, {{1, "z"}}},
      // Change keeps the serial, on both.
      {S, {5, 6, 7}, "3\n2\n" + kNew, {{5, "a"}, {6, "z"}, {7, "c"}}},
      {L, {5, 6, 7}, "3\n2\n" + kNew, {{5, "a"}, {6, "z"}, {7, "c"}}},
      // A declined deletion changes nothing.
      {S, {1, 2}, "2\n1\n0\n", {{1, "a"}, {2, "b"}}},
      {L, {1, 2}, "2\n1\n0\n", {{1, "a"}, {2, "b"}}},
      // Two inserts and a delete: the count the menus carry follows.
      {S, {1}, "1\n1\n" + kNew + "1\n0\n" + kNew + "2\n3\n1\n", {{1, "z"}, {2, "a"}}},
  };
  for (const Case& c : cases) {
    Fixture f(withSerials(c.serials));
    EXPECT_EQ(listing(f, c.st, c.input), c.expected) << name(c.st) << " " << c.input;
  }
}

TEST(Editing, PositionsOutOfRangeAreRefused) {
  struct Case {
    Structure st;
    size_t records;
    std::string input;
    std::string shown;
  };
  const Structure S = Structure::Sequential, L = Structure::Linked;
  const std::string ins = "Where do you want to insert? (0 means before the first data, etc.)\n";
  const std::string del = "Where do you want to delete?\n";
  const std::string chg = "Where do you want to change?\n";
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

TEST(Editing, TableOf200RefusesInsertUntilADelete) {
  Fixture f(datagen::randomRecords(200));
  Driven d = f.run(Structure::Sequential, "2\npw\n1\n2\n200\n1\n1\n199\n" + kNew + "1\n4\n4\n");
  const std::string ins = "Where do you want to insert? (0 means before the first data, etc.)\n";
  EXPECT_EQ(d.out.substr(0, kAskPassword.size() + managerListText().size() + 20 +
                                managerListText().size() + 29),
            kAskPassword + managerListText() + "\aERR: Data is full.\n" + managerListText() +
                "Where do you want to delete?\n");
  // After the delete, one insert works and the next is refused again.
  EXPECT_NE(d.out.find("Delete complete!\n" + managerListText() + ins), std::string::npos);
  EXPECT_NE(d.out.find("Input complete!\n" + managerListText() + "\aERR: Data is full.\n"),
            std::string::npos);
}

TEST(Editing, EntryDialogTranscript) {
  // Type-ahead "1 1" takes the position; a too-long number and name are
  // refused; two words for a name keep the first; gender and score are asked
  // until valid.
  Fixture f({record(1, "S1", "a", true, 50)});
  const std::string input =
      "1 1\nS1234567890\nS123456789\nNAME456789\nNAME45678 second word\n2\nx\n1 9\n-1\n101\n"
      "x\n100\n4\n1\n2\n0\n100\n5\n4\n";
  for (Structure st : kBothStructures) {
    Driven d = f.run(st, "2\npw\n" + input);
    EXPECT_EQ(
        d.out,
        kAskPassword + managerListText() +
            "Where do you want to insert? (0 means before the first data, etc.)\n"
            "Number:\n" +
            kError + "Number:\nName:\n" + kError + "Name:\nGender (1 for male, 0 for female):\n" +
            kError + "Gender (1 for male, 0 for female):\n" + kError +
            "Gender (1 for male, 0 for female):\nScore:\n" + kError + "Score:\n" + kError +
            "Score:\n" + kError + "Score:\nInput complete!\n" + managerListText() + mainMenuText() +
            studentListText() + "Input the beginning score:\nInput the ending score:\n" +
            line(1, "S1", "a", true, 50) + line(2, "S123456789", "NAME45678", true, 100) +
            "Total: 2" + studentListText() + mainMenuText())
        << name(st);
  }
}

TEST(Editing, DeleteConfirmationAndChangeTranscripts) {
  Fixture f({record(1, "S1", "a", true, 50), record(2, "S2", "b", false, 60)});
  for (Structure st : kBothStructures) {
    Driven d = f.run(st, "2\npw\n2 2\n7\nx\n1\n3\n1\nS3 c\n0\n70\n4\n4\n");
    const std::string sure = "Are you sure you want to delete this? (1 for yes, 0 for no)\n";
    EXPECT_EQ(d.out, kAskPassword + managerListText() + "Where do you want to delete?\n" +
                         line(2, "S2", "b", false, 60) + sure + kError + sure + kError + sure +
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
    EXPECT_NE(d.out.find("81 to 90: 2\n91 to 100: 0\nAverage: 90.00\n"), std::string::npos);
  }
}

}  // namespace
}  // namespace mis::test
