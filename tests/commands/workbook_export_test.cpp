// `mis export DATA OUT.xlsx`: a workbook, chosen by the name's ending, written
// through the file system like every export.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/arguments.h"
#include "console/console.h"
#include "datagen.h"
#include "records/zip_archive.h"
#include "support/doubles.h"
#include "support/fake_file_system.h"

namespace mis::test {
namespace {

using datagen::record;

struct Outcome {
  int status;
  std::string output;  // every view of standard output
  std::string err;
};

// Runs one command line in process against the caller's fake files. Every call gets fresh sinks,
// while the files persist, so a test can export in one call and import the result in the next.
Outcome run(FileSystem& files, const std::vector<std::string>& args) {
  // These pointers lead into the strings of args, which outlive the call below. The loop must take
  // each string by reference, since a pointer into a copy would dangle.
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  StringOutput screen, out, bytes, err;
  int status = runArguments(argv, {screen, out, bytes, err, files});
  // The three output sinks are joined so that one comparison with "" shows that none of them
  // received anything.
  return {status, screen.text + out.text + bytes.text, err.text};
}

TEST(WorkbookExport, TheNamesEndingChoosesAWorkbook) {
  FakeFileSystem files;
  files.put("class.dat", datagen::encode(datagen::sampleClass()));
  // The last two names hold the letters but lack the ending: "xlsx" has no dot, and ".xlsx.csv"
  // ends in .csv, so both must give CSV.
  for (std::string name : {"class.xlsx", "CLASS.XLSX", "class.csv", "xlsx", ".xlsx.csv"}) {
    Outcome r = run(files, {"export", "class.dat", name});
    EXPECT_EQ(r.status, 0) << name;
    EXPECT_EQ(r.output + r.err, "") << name;
    bool workbook = name.size() > 5 && (name.ends_with(".xlsx") || name.ends_with(".XLSX"));
    // A missing file becomes "" and still fails: it lacks the ZIP signature a workbook needs and
    // the byte order mark a CSV needs.
    std::string written = files.bytes(name).value_or("");
    EXPECT_EQ(written.starts_with("PK\x03\x04"), workbook) << name;
    EXPECT_EQ(written.starts_with("\xEF\xBB\xBFserial,number"), !workbook) << name;
  }
  // The bytes that reached the file are the whole workbook.
  std::string book = files.bytes("class.xlsx").value_or(""), sheet;
  ZipArchive archive(book, {});
  EXPECT_EQ(archive.readAll("xl/worksheets/sheet1.xml", sheet, 1 << 20), ZipStatus::Read);
  // One row stands above the records, so the twelfth lands on row 13.
  EXPECT_NE(sheet.find(R"(<row r="13")"), std::string::npos) << sheet;  // 12 records
  EXPECT_TRUE(archive.has("xl/charts/chart1.xml"));
}

TEST(WorkbookExport, ImportingTheWorkbookGivesBackTheDataFile) {
  // Text a CSV would guard or lose: leading zeros, formulas, signs, an
  // apostrophe of its own, rare characters; the extremes of serial and
  // score.
  std::vector<Data> records = datagen::sampleClass();
  std::vector<Data> more = datagen::randomRecords(300, 7);
  records.insert(records.end(), more.begin(), more.end());
  // The smallest int is written as a subtraction because 2147483648 alone does not fit in an int.
  records.push_back(record(-2147483647 - 1, "0012301", "=1+2", false, 0));
  records.push_back(record(2147483647, "-5", "-Ann", true, 100));
  records.push_back(record(7, "@A1", "'=x", false, 59));
  // The number is made of XML's special characters, and the second bytes of the name, 0x40 and
  // 0x4F, are also ASCII "@" and "O".
  records.push_back(record(8, "<&>\"", "\x81\x40\xFE\x4F", true, 1));  // GBK's rare ends
  const std::string data = datagen::encode(records);
  FakeFileSystem files;
  files.put("class.dat", data);
  Outcome exported = run(files, {"export", "class.dat", "class.xlsx"});
  EXPECT_EQ(exported.status, 0) << exported.err;
  Outcome imported = run(files, {"import", "class.xlsx", "back.dat"});
  EXPECT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(imported.err, "");
  // Comparing bytes also checks the count and order of the records; a missing back.dat is an empty
  // optional and compares unequal.
  EXPECT_EQ(files.bytes("back.dat"), data);
}

TEST(WorkbookExport, BytesThatAreNoGbkAreReportedAsForCsv) {
  FakeFileSystem files;
  // 0xFF cannot begin a GBK character. The valid first record shows that the message counts from
  // 1.
  files.put("class.dat", datagen::encode({record(1, "S1", "Tom", true, 90),
                                          record(2, "S2", "A\xFF", false, 80)}));
  Outcome r = run(files, {"export", "class.dat", "out.xlsx"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err,
            "mis: 'class.dat': record 2: the name is not valid GBK; \"?\" written for its bad "
            "bytes\n");
  EXPECT_TRUE(files.bytes("out.xlsx").value_or("").starts_with("PK\x03\x04"));
}

TEST(WorkbookExport, AFailedWriteLeavesTheEarlierWorkbook) {
  FakeFileSystem files;
  files.put("class.dat", datagen::encode(datagen::sampleClass()));
  // This is not a workbook, so even a partial overwrite would show in the last comparison.
  files.put("out.xlsx", "EARLIER");
  files.fail(FakeFileSystem::Op::Write);
  Outcome r = run(files, {"export", "--force", "class.dat", "out.xlsx"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "mis: cannot write 'out.xlsx'; an earlier file of that name is unchanged\n");
  EXPECT_EQ(files.bytes("out.xlsx"), "EARLIER");
}

}  // namespace
}  // namespace mis::test
