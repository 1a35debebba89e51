// The program loop, structure choice, main menu, password and sub-menus, as
// whole sessions run in-process.
#include <gtest/gtest.h>

#include "support/fixture.h"

namespace mis::test {
namespace {

using datagen::record;

// The data file of every test here. Many expected screens quote the first record, so a change to
// it has to be made there too.
const std::vector<Data> kThree = {record(1, "S1", "Ann", false, 90),
                                  record(2, "S2", "Bo", true, 85), record(3, "S3", "Cy", true, 70)};
// The same records as the screen shows them, to be kept in step with kThree.
const std::string kThreeLines =
    line(1, "S1", "Ann", false, 90) + line(2, "S2", "Bo", true, 85) + line(3, "S3", "Cy", true, 70);

// The banner, the choice of `structure` and the loading of kThree.
std::string loaded(Structure structure) {
  // Ends where the main menu begins, so a test adds the menu itself. The 3 is the number of
  // records in kThree.
  return bannerText() + chosenText(structure) + loadedText(kThreeLines, 3);
}

// The output is compared whole, so any extra or missing line in the start, the menu or the help
// fails the test.
TEST(Dialogs, LoadHelpAndExit) {
  Fixture f(kThree);
  for (Structure structure : kBothStructures) {
    // load gives the answers up to the main menu: structure, file name and the new password twice.
    // Then 0 asks for help and 4 exits.
    Session s = runSession(f.load(structure) + "0\n4\n");
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(s.out, loaded(structure) + mainMenuText() + separatorText() +
                         "Welcome to Management Information System\n"
                         "Produced by KV58317394\n"
                         "You don't need the password to enter the Student List.\n"
                         "In this list, you can search, find statistics or output a file.\n"
                         "After inputing the password, you can enter the Manager List and "
                         "Setting List.\n"
                         "In the manager list, you can insert, delete or alter the information.\n"
                         "In the setting list, you can change the password or initialize again.\n"
                         "Press any key to go back to main menu.\n" +
                         mainMenuText());
    EXPECT_EQ(s.pauses, 2) << "after loading and at the help screen";
    EXPECT_EQ(s.echoOff, 2) << "the two password entries are hidden";
  }
}

TEST(Dialogs, WrongStructureAnswersRepeatOnlyTheQuestion) {
  Fixture f(kThree);
  // In "3 1" the 3 is judged and the rest of the line dropped. Were the 1 kept, it would answer
  // the repeated question and one error would be missing below.
  Session s = runSession("0\n3 1\nx\n" + f.load(Structure::Sequential) + "4\n");
  EXPECT_EQ(s.status, 0);
  const std::string question = "Input 1 for a sequential list, 2 for a linked list:\n";
  // The banner text already ends with the first question, so three bad answers give three more.
  // The rest of the session is left to other tests.
  EXPECT_EQ(s.out.substr(0, bannerText().size() + 3 * (kError.size() + question.size())),
            bannerText() + kError + question + kError + question + kError + question);
}

TEST(Dialogs, EndOfInputEndsWithStatusOne) {
  Fixture f(kThree);
  // Input ends at the structure choice, the main menu, the Student List and the file question, in
  // this order.
  for (std::string input : {std::string(""), f.load(Structure::Sequential),
                            f.load(Structure::Linked) + "1\n", std::string("1\n")}) {
    Session s = runSession(input);
    EXPECT_EQ(s.status, 1) << input;
  }
  // Nothing more is printed once input ends.
  Session s = runSession(f.load(Structure::Sequential));
  // The menu is the last text: the end of input is not reported as a wrong answer.
  EXPECT_EQ(s.out, loaded(Structure::Sequential) + mainMenuText());
}

TEST(Dialogs, PasswordsMustAgreeAndGuardTheLists) {
  // Entries differ once; then a wrong password at the Manager List returns to
  // the main menu without the list; the right one (with spaces) opens it.
  Fixture f(kThree);
  // The first pair of entries differs in the case of one letter, the second agrees. At the Manager
  // List two blanks in place of one make the password wrong, so the menu answer 2 has to be given
  // again.
  std::string input =
      "1\n" + f.file("data.dat") + "\nmy pw\nmy Pw\nmy pw\nmy pw\n" + "2\nmy  pw\n2\nmy pw\n4\n4\n";
  Session s = runSession(input);
  EXPECT_EQ(s.status, 0);
  std::string expected = bannerText() + kChoseSequential + kAskFile + kThreeLines +
                         "\nReading complete!\nTotal: 3\n" + kSetPassword +
                         "\aERR: Different input, try again.\n" + kSetPassword + kInitialized +
                         mainMenuText() + kAskPassword + "\aERR: Wrong password.\n" +
                         mainMenuText() + kAskPassword + managerListText() + mainMenuText();
  EXPECT_EQ(s.out, expected);
}

TEST(Dialogs, ChangedPasswordIsNeededOnReentry) {
  Fixture f(kThree);
  for (Structure structure : kBothStructures) {
    // The old password opens the Setting List, where 1 sets "new" and 3 goes back. Then the old
    // one is refused, the new one lets the user in, and 3 and 4 leave.
    std::string input = f.load(structure) + "3\npw\n1\nnew\nnew\n3\n3\npw\n3\nnew\n3\n4\n";
    Session s = runSession(input);
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(s.out, loaded(structure) + mainMenuText() + kAskPassword + settingListText() +
                         kSetPassword + "Complete!\n" + settingListText() + mainMenuText() +
                         kAskPassword + "\aERR: Wrong password.\n" + mainMenuText() + kAskPassword +
                         settingListText() + mainMenuText());
  }
}

TEST(Dialogs, EmptyPasswordIsAPassword) {
  Fixture f(kThree);
  // The blank line after 2 is the password. At a menu it would be waited through, so the two kinds
  // of question must read their lines differently.
  Session s = runSession(f.load(Structure::Sequential, "") + "2\n\n4\n4\n");
  EXPECT_EQ(s.status, 0);
  EXPECT_NE(s.out.find(kAskPassword + managerListText()), std::string::npos);
  EXPECT_EQ(s.out.find("Wrong password"), std::string::npos);
}

TEST(Dialogs, LongPasswordIsComparedWhole) {
  std::string pw(40, 'a');
  // The first 19 of 40 characters. A comparison that stopped there would let this entry in.
  std::string cut = pw.substr(0, 19);
  Fixture f(kThree);
  Session s =
      runSession(f.load(Structure::Sequential, pw) + "2\n" + cut + "\n2\n" + pw + "\n4\n4\n");
  EXPECT_EQ(s.status, 0);
  EXPECT_EQ(s.out, loaded(Structure::Sequential) + mainMenuText() + kAskPassword +
                       "\aERR: Wrong password.\n" + mainMenuText() + kAskPassword +
                       managerListText() + mainMenuText());
}

TEST(Dialogs, InitializeWithTypeAheadChoosesAtOnce) {
  // "2 1" at the Setting List: new initialisation, answered with 1.
  Fixture f(kThree);
  // Here the rest of the line is kept: the 1 answers the structure question, and the next line is
  // already the file name. The new initialisation also sets a new password, "q".
  Session s =
      runSession(f.load(Structure::Linked) + "3\npw\n2 1\n" + f.file("data.dat") + "\nq\nq\n4\n");
  EXPECT_EQ(s.status, 0);
  EXPECT_EQ(s.out, loaded(Structure::Linked) + mainMenuText() + kAskPassword + settingListText() +
                       loaded(Structure::Sequential) + mainMenuText());
}

TEST(Dialogs, MenuAnswersOutsideTheListsAreErrors) {
  // 0 and 6 at the Student List, 5 at the main menu, words after an answer
  // dropped, a blank line waited through.
  Fixture f(kThree);
  // In turn: 5 is an error, "1 extra words" opens the Student List, 0 is an error, two blank lines
  // show nothing, 6 is an error, 5 goes back and 4 exits. Had "extra" been kept, there would be
  // one more error.
  Session s = runSession(f.load(Structure::Sequential) + "5\n1 extra words\n0\n\n\n6\n5\n4\n");
  EXPECT_EQ(s.status, 0);
  EXPECT_EQ(s.out, loaded(Structure::Sequential) + mainMenuText() + kError + mainMenuText() +
                       studentListText() + kError + studentListText() + kError + studentListText() +
                       mainMenuText());
}

TEST(Dialogs, UnopenableFilesAreAskedAgain) {
  Fixture f(kThree);
  // An empty name, the fixture's own path and a missing file fail one after the other before the
  // right name is given.
  std::string input = "1\n\n" + f.path() + "\n" + f.file("missing.dat") + "\n" +
                      f.file("data.dat") + "\npw\npw\n4\n";
  Session s = runSession(input);
  EXPECT_EQ(s.status, 0);
  const std::string cannot = "\aERR: Cannot open the file, try again.\n";
  // A failure repeats the file question alone; the structure chosen before stays.
  EXPECT_EQ(s.out, bannerText() + kChoseSequential + kAskFile + cannot + kAskFile + cannot +
                       kAskFile + cannot + loadedText(kThreeLines, 3) + mainMenuText());
}

// A megabyte line with no space, a number of twenty digits, a NUL byte.
const std::string kMegabyte(1 << 20, 'x');
// Larger than the highest unsigned 64-bit number, 18446744073709551615, so it must be refused and
// not wrap round to a valid answer.
const std::string kTwentyDigits = "99999999999999999999";
// Built by count, since a string made from the literal "\0" alone would be empty.
const std::string kNul(1, '\0');

TEST(Dialogs, OddAnswersWhileLoading) {
  // At the structure choice, the file name and the new password.
  const std::string cannot = "\aERR: Cannot open the file, try again.\n";
  const std::string question = "Input 1 for a sequential list, 2 for a linked list:\n";
  Fixture f(kThree);
  std::string file = f.file("data.dat");
  // Two bad structure answers, then three bad file names: the megabyte, and the right name with a
  // NUL or a carriage return at its end. The first two passwords differ in their first byte alone,
  // the next two agree, and the same megabyte then opens the Manager List.
  Session s = runSession(kMegabyte + "\n" + kTwentyDigits + "\n1\n" + kMegabyte + "\n" + file +
                         kNul + "\n" + file + "\r\n" + file + "\n" + kMegabyte + "\ny" + kMegabyte +
                         "\n" + kMegabyte + "\n" + kMegabyte + "\n2\n" + kMegabyte + "\n4\n4\n");
  EXPECT_EQ(s.status, 0);
  // Cutting the name at the NUL or the carriage return would open the file too early, and an
  // expected error would be missing.
  EXPECT_EQ(s.out, bannerText() + kError + question + kError + question + kChoseSequential +
                       kAskFile + cannot + kAskFile + cannot + kAskFile + cannot + kAskFile +
                       kThreeLines + "\nReading complete!\nTotal: 3\n" + kSetPassword +
                       "\aERR: Different input, try again.\n" + kSetPassword + kInitialized +
                       mainMenuText() + kAskPassword + managerListText() + mainMenuText());
}

TEST(Dialogs, OddAnswersAtEveryQuestion) {
  // A bad position is not asked for again: the error leads back to the Manager List.
  const std::string ins = "Where do you want to insert? (0 means before the first data, etc.)\n";
  // A bad confirmation, in contrast, repeats this question, so that the 0 after it can still
  // decline.
  const std::string sure = "Are you sure you want to delete this? (1 for yes, 0 for no)\n";
  // One question serves both searches: the cases below find a record by the number S1 and another
  // by the name z.
  const std::string ask = "Please input the student number or student name\n";
  const std::string gender = "Gender (1 for male, 0 for female):\n";
  const std::string notFound = "\aERR: Data not found.\n";
  struct Case {
    // Typed once the data is loaded and the main menu is up. It has to end with the exit from that
    // menu, since status 0 is expected.
    std::string input;
    // What follows the first main menu on the screen, up to the end of the session.
    std::string shown;
  };
  // In the long insert case, position 0 is followed by a refused and a good answer for number,
  // name and gender, and by two refused scores before 50. The search for z then proves that the
  // record was stored. In the change case "S1 a" answers two questions from one line, so "Name:"
  // is shown without waiting for more input.
  const Case cases[] = {
      // Menus: the first is an answer that holds no number, the rest of the
      // line is dropped.
      {kMegabyte + "\n4\n", kError + mainMenuText()},
      {kTwentyDigits + "\n4\n", kError + mainMenuText()},
      {"1" + kNul + "2\n5\n4\n", studentListText() + mainMenuText()},
      {"1\r2\n5\n4\n", studentListText() + mainMenuText()},
      // Search words: whole, byte for byte; a carriage return ends a word.
      {"1\n1\n" + kMegabyte + "\n5\n4\n",
       studentListText() + ask + notFound + studentListText() + mainMenuText()},
      {"1\n1\nS1" + kNul + "\n5\n4\n",
       studentListText() + ask + notFound + studentListText() + mainMenuText()},
      {"1\n1\nS1\r\n5\n4\n", studentListText() + ask + line(1, "S1", "Ann", false, 90) +
                                 studentListText() + mainMenuText()},
      {"1\n2\n" + kTwentyDigits + "\n5\n4\n", studentListText() + "Input the beginning score:\n" +
                                                  kError + studentListText() + mainMenuText()},
      {"1\n4\n" + kMegabyte + "\n5\n4\n",
       studentListText() + "Please input the name of the file:\n" +
           "\aERR: Fail to create the file.\n" + studentListText() + mainMenuText()},
      // Password checks.
      {"2\n" + kMegabyte + "\n4\n", kAskPassword + "\aERR: Wrong password.\n" + mainMenuText()},
      {"2\npw\r\n4\n", kAskPassword + "\aERR: Wrong password.\n" + mainMenuText()},
      {"3\npw" + kNul + "\n4\n", kAskPassword + "\aERR: Wrong password.\n" + mainMenuText()},
      // The Manager List: position, number, name, gender, score, confirmation.
      {"2\npw\n1\n" + kTwentyDigits + "\n4\n4\n",
       kAskPassword + managerListText() + ins + kError + managerListText() + mainMenuText()},
      {"2\npw\n1\n0\n" + kMegabyte + "\nS9\n" + kMegabyte + "\nz\n" + kTwentyDigits + "\n1\n" +
           kTwentyDigits + "\n" + kNul + "\n50\n4\n1\n1\nz\n5\n4\n",
       kAskPassword + managerListText() + ins + "Number:\n" + kError + "Number:\nName:\n" + kError +
           "Name:\n" + gender + kError + gender + "Score:\n" + kError + "Score:\n" + kError +
           "Score:\nInput complete!\n" + managerListText() + mainMenuText() + studentListText() +
           ask + line(1, "S9", "z", true, 50) + studentListText() + mainMenuText()},
      // A name holding a NUL byte keeps what comes before it.
      {"2\npw\n3\n1\nS1 a" + kNul + "b\n0\n60\n4\n1\n1\nS1\n5\n4\n",
       kAskPassword + managerListText() + "Where do you want to change?\n" +
           line(1, "S1", "Ann", false, 90) + "Input the new information\nNumber:\nName:\n" +
           gender + "Score:\nChange complete!\n" + managerListText() + mainMenuText() +
           studentListText() + ask + line(1, "S1", "a", false, 60) + studentListText() +
           mainMenuText()},
      {"2\npw\n2\n1\n" + kTwentyDigits + "\n0\n4\n4\n",
       kAskPassword + managerListText() + "Where do you want to delete?\n" +
           line(1, "S1", "Ann", false, 90) + sure + kError + sure + managerListText() +
           mainMenuText()},
      // A megabyte password can be set and is then needed.
      {"3\npw\n1\n" + kMegabyte + "\n" + kMegabyte + "\n3\n3\npw\n3\n" + kMegabyte + "\n3\n4\n",
       kAskPassword + settingListText() + kSetPassword + "Complete!\n" + settingListText() +
           mainMenuText() + kAskPassword + "\aERR: Wrong password.\n" + mainMenuText() +
           kAskPassword + settingListText() + mainMenuText()},
  };
  // One data file serves every session. Inserts and changes stay in memory: after the case that
  // renames Ann, the next one still expects her as the first record.
  Fixture f(kThree);
  for (Structure structure : kBothStructures) {
    for (const Case& c : cases) {
      Session s = runSession(f.load(structure) + c.input);
      EXPECT_EQ(s.status, 0);
      // The message shows the first 60 characters of the input, as some inputs are over a megabyte
      // long.
      EXPECT_EQ(s.out, loaded(structure) + mainMenuText() + c.shown)
          << name(structure) << ", input " << c.input.substr(0, 60);
    }
  }
}

}  // namespace
}  // namespace mis::test
