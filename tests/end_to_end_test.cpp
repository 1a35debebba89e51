// The real binary through a pipe: whole transcripts byte for byte, exit
// statuses, the sample file, and data files passed between two builds.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/fixture.h"
#include "support/process.h"

namespace mis::test {
namespace {

using datagen::record;

// Runs build/mis in `dir` after writing class.dat there: two students.
ProcessResult runWithTwoStudents(const TempDir& dir, const std::string& input) {
  datagen::writeDataFile(dir.file("class.dat"),
                         {record(1, "S001", "Li", true, 87), record(2, "S002", "Wu", false, 93)});
  ProcessOptions options;
  options.cwd = dir.path();
  return runMis(input, options);
}

TEST(EndToEnd, SessionTranscriptThroughAPipe) {
  TempDir dir;
  ProcessResult r = runWithTwoStudents(
      dir,
      "2\nclass.dat\nsecret\nsecret\n1\n1\nWu\n2\n90\n100\n3\n5\n2\nsecret\n1\n2 S003 Ma\n1\n"
      "70\n4\n1\n4\nnew.dat\n5\n4\n");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.err, "");
  const std::string buckets =
      "1 to 10: 0\n11 to 20: 0\n21 to 30: 0\n31 to 40: 0\n41 to 50: 0\n51 to 60: 0\n"
      "61 to 70: 0\n71 to 80: 0\n81 to 90: 1\n91 to 100: 1\nAverage: 90.00\n";
  EXPECT_EQ(
      r.out,
      bannerText() + kChoseLinked +
          loadedText(line(1, "S001", "Li", true, 87) + line(2, "S002", "Wu", false, 93), 2) +
          mainMenuText() + studentListText() + "Please input the student number or student name\n" +
          line(2, "S002", "Wu", false, 93) + studentListText() +
          "Input the beginning score:\nInput the ending score:\n" +
          line(2, "S002", "Wu", false, 93) + "Total: 1" + studentListText() + buckets +
          studentListText() + mainMenuText() + kAskPassword + managerListText() +
          "Where do you want to insert? (0 means before the first data, etc.)\n"
          "Number:\nName:\nGender (1 for male, 0 for female):\nScore:\nInput complete!\n" +
          managerListText() + mainMenuText() + studentListText() +
          "Please input the name of the file:\nComplete!\n" + studentListText() + mainMenuText());
  EXPECT_EQ(readFile(dir.file("new.dat")),
            datagen::encode({record(1, "S001", "Li", true, 87), record(2, "S002", "Wu", false, 93),
                             record(3, "S003", "Ma", true, 70)}));
}

// Both stores through their whole life: load, insert, delete, change,
// export, initialise again, and exit. In the sanitizer build, LeakSanitizer
// checks the exit and would report on standard error.
TEST(EndToEnd, BothStoresFromLoadingToExitEndClean) {
  TempDir dir;
  const std::string edits = "2\npw\n1\n0\nS3 Ma\n1\n70\n2\n1\n1\n3\n1\nS4 Xu\n0\n60\n4\n";
  std::string input = "1\nclass.dat\npw\npw\n" + edits + "1\n4\nseq\n5\n3\npw\n2 2\n" +
                      "class.dat\npw\npw\n" + edits + "1\n4\nlinked.dat\n5\n3\npw\n2 2\n" +
                      "class.dat\npw\npw\n4\n";
  ProcessResult r = runWithTwoStudents(dir, input);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.err, "");
  const std::string exported = line(1, "S4", "Xu", false, 60) + line(2, "S002", "Wu", false, 93);
  EXPECT_EQ(readFile(dir.file("seq.txt")), programUnderTest().crlf ? withCrLf(exported) : exported);
  EXPECT_EQ(
      readFile(dir.file("linked.dat")),
      datagen::encode({record(1, "S4", "Xu", false, 60), record(2, "S002", "Wu", false, 93)}));
}

TEST(EndToEnd, OutputThatNobodyReadsIsNoCrash) {
  // Standard output is a pipe whose reading end is already closed.
  TempDir dir;
  datagen::writeDataFile(dir.file("class.dat"), datagen::sampleClass());
  writeFile(dir.file("input"), "1\n" + dir.file("class.dat") + "\npw\npw\n1\n3\n5\n4\n");
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  close(out[0]);
  pid_t pid = fork();
  if (pid == 0) {
    int in = open(dir.file("input").c_str(), O_RDONLY);
    dup2(in, 0);
    dup2(out[1], 1);
    signal(SIGPIPE, SIG_DFL);
    execl(MIS_BINARY, MIS_BINARY, nullptr);
    _exit(127);
  }
  close(out[1]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(EndToEnd, ExitStatuses) {
  EXPECT_EQ(runMis("").exitCode, 1);
  EXPECT_EQ(runMis("1\n").exitCode, 1);
  ProcessResult r = runMis("1\n/dev/null/x\n");
  EXPECT_EQ(r.exitCode, 1);
  const std::string tail = "\aERR: Cannot open the file, try again.\n" + kAskFile;
  ASSERT_GE(r.out.size(), tail.size());
  EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
}

TEST(EndToEnd, SampleClassLoads) {
  ProcessResult r = runMis("1\n" + std::string(SOURCE_DIR) + "/examples/class.dat\npw\npw\n4\n");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find("1\t2023001\t\xD5\xC5\xCE\xB0\t\xC4\xD0\t92\n"), std::string::npos);
  EXPECT_NE(r.out.find("Total: 12\n"), std::string::npos);
  // The committed sample is what the generator makes.
  EXPECT_EQ(readFile(std::string(SOURCE_DIR) + "/examples/class.dat"),
            datagen::encode(datagen::sampleClass()));
}

// Each export over an earlier file named as users type it, relative to the
// current folder: the file is replaced and nothing stays beside it.
TEST(EndToEnd, ExportsReplaceEarlierFilesNamedInTheCurrentFolder) {
  TempDir dir;
  const std::vector<Data> two = {record(1, "S001", "Li", true, 87),
                                 record(2, "S002", "Wu", false, 93)};
  writeFile(dir.file("in.csv"), "number,name,gender,score\n2023001,Li,M,87\n");
  const std::string exported = line(1, "S001", "Li", true, 87) + line(2, "S002", "Wu", false, 93);
  const struct {
    const char* file;
    std::string input;              // for the dialog
    std::vector<std::string> args;  // for a command
    std::string bytes;              // what the file holds afterwards
  } cases[] = {
      {"out.txt",
       "1\nclass.dat\npw\npw\n1\n4\nout\n5\n4\n",
       {},
       programUnderTest().crlf ? withCrLf(exported) : exported},
      {"copy.dat", "2\nclass.dat\npw\npw\n1\n4\ncopy.dat\n5\n4\n", {}, datagen::encode(two)},
      {"o.csv", "", {"export", "--force", "class.dat", "o.csv"}, ""},
      {"new.dat",
       "",
       {"import", "--force", "in.csv", "new.dat"},
       datagen::encode({record(1, "2023001", "Li", true, 87)})},
  };
  for (const auto& c : cases) {
    writeFile(dir.file(c.file), "an earlier, longer file that must go");
    datagen::writeDataFile(dir.file("class.dat"), two);
    ProcessOptions options;
    options.cwd = dir.path();
    options.args = c.args;
    ProcessResult r = runMis(c.input, options);
    EXPECT_EQ(r.exitCode, 0) << c.file << ": " << r.err;
    if (c.args.empty()) {
      EXPECT_NE(r.out.find("Please input the name of the file:\nComplete!\n"), std::string::npos)
          << c.file;
    }
    std::string now = readFile(dir.file(c.file));
    if (c.bytes.empty()) {
      EXPECT_NE(now.find("serial,number,name,gender,score\r\n1,S001,Li,"), std::string::npos)
          << now;
    } else {
      EXPECT_EQ(now, c.bytes) << c.file;
    }
  }
  EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"class.dat", "copy.dat", "in.csv",
                                                           "new.dat", "o.csv", "out.txt"}));
}

// A data file that the program under test writes ("4-Output a file" of a
// linked list) loads in build/mis, which writes the same bytes, and back: the
// Windows build and the Linux one, when the Windows build is under test.
TEST(EndToEnd, DataFilesPassBetweenBuilds) {
  TempDir dir;
  datagen::writeDataFile(dir.file("class.dat"), datagen::sampleClass());
  ProcessOptions options;
  options.cwd = dir.path();
  using Run = ProcessResult (*)(std::string_view, const ProcessOptions&);
  auto copy = [&](Run run, const std::string& from, const std::string& to) {
    ProcessResult r = run("2\n" + from + "\npw\npw\n1\n4\n" + to + "\n5\n4\n", options);
    EXPECT_EQ(r.exitCode, 0) << from << " to " << to;
    EXPECT_NE(r.out.find(line(12, "2023012", "\xD6\xDC\xBD\xDC", true, 83) +
                         "\nReading complete!\nTotal: 12\n"),
              std::string::npos)
        << r.out;
    return readFile(dir.file(to));
  };
  const std::string sample = datagen::encode(datagen::sampleClass());
  EXPECT_EQ(copy(runMis, "class.dat", "tested.dat"), sample);
  EXPECT_EQ(copy(runNativeMis, "tested.dat", "native.dat"), sample);
  EXPECT_EQ(copy(runMis, "native.dat", "again.dat"), sample);
}

// The README's way from a spreadsheet to the dialog and back, through the
// real program: file names in any script (UTF-16 on Windows), the screen's
// conversion in a UTF-8 locale, and CSV bytes that no text mode touches.
TEST(EndToEnd, FromACsvRosterToTheDialogAndBack) {
  TempDir dir;
  const std::string roster = "\xE7\x8F\xAD\xE7\xBA\xA7";  // 班级
  const std::string csv =
      "serial,number,name,gender,score\r\n"
      "1,2023001,\xE5\xBC\xA0\xE4\xBC\x9F,\xE7\x94\xB7,92\r\n"  // 张伟, 男
      "2,2023002,\"Tom, Jr\",\xE7\x94\xB7,75\r\n"
      "3,2023003,Ann,\xE5\xA5\xB3,58\r\n";
  writeFile(dir.file(roster + ".csv"), "\xEF\xBB\xBF" + csv);
  const std::vector<Data> records = {record(1, "2023001", "\xD5\xC5\xCE\xB0", true, 92),
                                     record(2, "2023002", "Tom, Jr", true, 75),
                                     record(3, "2023003", "Ann", false, 58)};
  auto mis = [&](std::vector<std::string> args, std::string locale = "C.UTF-8") {
    ProcessOptions options;
    options.cwd = dir.path();
    options.args = std::move(args);
    options.env = {"LC_ALL=" + locale};
    ProcessResult r = runMis("", options);
    r.err = withoutCrLf(r.err);
    return r;
  };

  ProcessResult r = mis({"import", roster + ".csv", roster + ".dat"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out,
            "3 records written to " + roster + ".dat (read as UTF-8, separated by commas)\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(readFile(dir.file(roster + ".dat")), datagen::encode(records));
  r = mis({"import", roster + ".csv", roster + ".dat"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, "mis: '" + roster + ".dat' exists; use --force to replace it\n");

  // The dialog loads what import wrote.
  EXPECT_EQ(mis({"import", "--force", roster + ".csv", "class.dat"}).exitCode, 0);
  ProcessOptions dialog;
  dialog.cwd = dir.path();
  r = runMis("1\nclass.dat\npw\npw\n4\n", dialog);
  EXPECT_EQ(r.exitCode, 0);
  std::string lines = line(1, "2023001", "\xD5\xC5\xCE\xB0", true, 92) +
                      line(2, "2023002", "Tom, Jr", true, 75) +
                      line(3, "2023003", "Ann", false, 58);
  EXPECT_NE(r.out.find(lines + "\nReading complete!\nTotal: 3\n"), std::string::npos) << r.out;

  // list and stats show GBK text as the dialog does: converted for a UTF-8
  // terminal, bytes unchanged where nothing converts (the C locale, a pipe
  // on Windows).
  bool converts = !programUnderTest().launched();
  r = mis({"list", roster + ".dat"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, (converts ? "1\t2023001\t\xE5\xBC\xA0\xE4\xBC\x9F\t\xE7\x94\xB7\t92\n"
                               "2\t2023002\tTom, Jr\t\xE7\x94\xB7\t75\n"
                               "3\t2023003\tAnn\t\xE5\xA5\xB3\t58\n"
                             : lines) +
                       "Total: 3\n");
  EXPECT_EQ(mis({"list", "class.dat"}, "C").out, lines + "Total: 3\n");
  r = mis({"stats", roster + ".dat"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find(converts ? " 91 to 100: 1 \xE2\x96\x88\xE2\x96\x88" : " 91 to 100: 1 ##"),
            std::string::npos)
      << r.out;
  EXPECT_NE(mis({"stats", "class.dat"}, "C").out.find(" 51 to  60: 1 ##"), std::string::npos);

  // Back to a spreadsheet, on standard output and to a file: CR LF as
  // written, whatever the system's line end.
  r = mis({"export", roster + ".dat", "-"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(withoutCrLf(r.out), withoutCrLf(csv));
  if (!programUnderTest().crlf) {
    EXPECT_EQ(r.out, csv);
  }
  r = mis({"export", roster + ".dat", roster + "2.csv"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out + r.err, "");
  EXPECT_EQ(readFile(dir.file(roster + "2.csv")), "\xEF\xBB\xBF" + csv);  // a mark for Excel
}

// The README's way back to a spreadsheet as a workbook and in again: export
// to .xlsx and import of it give the data file byte for byte, whichever
// build writes the workbook and whichever reads it (the Windows build's
// libraries are built from Debian's sources, the Linux build's are the
// system's).
TEST(EndToEnd, AWorkbookRoundTripGivesBackTheDataFile) {
  TempDir dir;
  std::vector<Data> records = datagen::sampleClass();
  records.push_back(record(-2147483647 - 1, "0012301", "=1+2", false, 0));
  records.push_back(record(2147483647, "-5", "-Ann", true, 100));
  records.push_back(record(7, "@A1", "'=x", false, 59));
  const std::string data = datagen::encode(records);
  writeFile(dir.file("class.dat"), data);
  const std::string book = "\xE7\x8F\xAD\xE7\xBA\xA7.xlsx";  // 班级.xlsx
  ProcessOptions options;
  options.cwd = dir.path();
  options.env = {"LC_ALL=C.UTF-8"};  // the locale in which wine reads the name as UTF-8
  using Run = ProcessResult (*)(std::string_view, const ProcessOptions&);
  auto run = [&](Run mis, std::vector<std::string> args) {
    options.args = std::move(args);
    ProcessResult r = mis("", options);
    EXPECT_EQ(r.exitCode, 0) << options.args[0] << ": " << r.err;
    return r;
  };
  for (Run exporter : {Run{runMis}, Run{runNativeMis}}) {
    run(exporter, {"export", "--force", "class.dat", book});
    for (Run importer : {Run{runMis}, Run{runNativeMis}}) {
      run(importer, {"import", "--force", book, "back.dat"});
      EXPECT_EQ(readFile(dir.file("back.dat")), data);
    }
  }
}

}  // namespace
}  // namespace mis::test
