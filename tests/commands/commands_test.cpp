// The commands beside the dialog: list and stats agree with the dialog,
// export and import make a round trip, bad CSV is reported row by row, and
// bad usage is one line with status 2.
#include <gtest/gtest.h>

#include "commands/arguments.h"
#ifndef _WIN32
#include <unistd.h>
#endif

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "console/console.h"
#include "console/utf8.h"
#include "support/fixture.h"

namespace mis::test {
namespace {

using datagen::record;

// What a command wrote to each view of standard output and to standard error.
struct Outcome {
  int status;
  std::string screen;
  std::string out;
  std::string bytes;
  std::string err;
};

Outcome run(const std::vector<std::string>& args, bool blocks = false) {
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  StringOutput screen, out, bytes, err;
  int status = runArguments(argv, {screen, out, bytes, err, systemFileSystem(), blocks});
  return {status, screen.text, out.text, bytes.text, err.text};
}

std::string repeat(std::string_view text, size_t times) {
  std::string all;
  for (size_t i = 0; i < times; ++i) all += text;
  return all;
}

TEST(ListCommand, ShowsTheRecordLinesOfLoadingAndTheTotal) {
  std::vector<Data> records = datagen::sampleClass();
  records.push_back(record(-7, "S0123456789", "\xFF\x80", true, -1));  // extremes as stored
  Fixture f(records);
  // The lines the dialog prints while it loads the same file.
  Session dialog = runSession("2\n" + f.file("data.dat") + "\npw\npw\n4\n");
  size_t from = dialog.out.find(kAskFile) + kAskFile.size();
  std::string shown = dialog.out.substr(from, dialog.out.find("\nReading complete!") - from);

  Outcome r = run({"list", f.file("data.dat")});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.screen, shown + "Total: 13\n");
  EXPECT_EQ(r.out + r.bytes + r.err, "");

  writeFile(f.file("empty.dat"), "");
  r = run({"list", f.file("empty.dat")});
  EXPECT_EQ(r.screen, "Total: 0\n");
}

TEST(ListCommand, AFileThatIsNoDataFileIsListedWithAWarning) {
  // A class list named where its data file belongs: list and stats say so,
  // then go on as always.
  Fixture f(datagen::sampleClass());
  std::string data = readFile(f.file("data.dat"));
  const std::string csv = "serial,number,name,gender,score\r\n1,2023001,Tom,M,90\r\n";
  const std::string text = "begins like text, not like a data file of 28-byte records";
  const std::string cut = "is not a whole number of 28-byte records (its last ";
  const std::string workbook = "begins like a workbook, not like a data file of 28-byte records";
  const struct {
    std::string bytes;
    std::string warning;  // after "mis: warning: 'FILE' "
  } cases[] = {
      {csv, text},
      {"\xEF\xBB\xBF" + csv.substr(0, 25), text},
      {"\xFF\xFEs\0e\0r\0i\0a\0l\0" + std::string(30, '\0'), text},  // UTF-16
      // The text export of a sequential list, GBK and tabs.
      {repeat(line(1, "2023001", "\xD5\xC5\xCE\xB0", true, 92), 2), text},
      {data + "ab", cut + "2 bytes are left out)"},
      {"x", cut + "1 byte is left out)"},
      {data, ""},
      // An .xlsx or .ods (a zip), an old .xls (a compound file).
      {"PK\x03\x04" + std::string(52, 'x'), workbook},
      {"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + std::string(20, '\0'), workbook},
      // Records whose serials begin as a UTF-16 byte-order mark would.
      {datagen::encode({record(-2, "", "", true, 0), record(65279, "", "", true, 0),
                        record(-257, "S1", "Tom", true, 0)}),
       ""},
  };
  for (const auto& c : cases) {
    writeFile(f.file("in"), c.bytes);
    std::string warning = c.warning.empty() ? ""
                                            : "mis: warning: '" + f.file("in") + "' " + c.warning +
                                                  "; 'mis import' makes a data file of a "
                                                  "workbook, a CSV file or a text export\n";
    Outcome listed = run({"list", f.file("in")});
    EXPECT_EQ(listed.status, 0);
    EXPECT_EQ(listed.err, warning) << c.bytes;
    EXPECT_TRUE(listed.screen.ends_with("Total: " + std::to_string(c.bytes.size() / 28) + "\n"));
    Outcome stats = run({"stats", f.file("in")});
    EXPECT_EQ(stats.status, 0);
    EXPECT_EQ(stats.err, warning);
  }
}

// The counts and the average line of a statistics screen, in order: the
// lines "N to M: COUNT", with or without a bar, and "Average: ...".
std::vector<std::string> countsShown(const std::string& screen) {
  std::vector<std::string> shown;
  size_t at = 0;
  for (size_t end; (end = screen.find('\n', at)) != std::string::npos; at = end + 1) {
    std::string line = screen.substr(at, end - at);
    line.erase(0, line.find_first_not_of(' '));
    if (line.starts_with("Average: ")) shown.push_back(line);
    size_t digits = line.find_first_not_of("0123456789");
    if (digits == 0 || digits == std::string::npos || line.compare(digits, 4, " to ") != 0) {
      continue;
    }
    std::string count = line.substr(line.find(':') + 1);
    count.erase(0, count.find_first_not_of(' '));
    shown.push_back(count.substr(0, count.find(' ')));
  }
  return shown;
}

TEST(StatsCommand, CountsAsTheDialogsStatistics) {
  const std::vector<std::vector<int16_t>> cases = {
      {90, 85, 70},
      {0, 10, 11, 20, 21, 99, 100, 100},
      {-32768, -9, -8, -1, 101, 32767, 55},
  };
  for (const auto& scores : cases) {
    std::vector<Data> records;
    for (int16_t score : scores) records.push_back(record(1, "N", "n", true, score));
    Fixture f(records);
    Driven dialog = f.run(Structure::Linked, "1\n3\n5\n4\n");
    Outcome r = run({"stats", f.file("data.dat")});
    EXPECT_EQ(r.status, 0);
    std::vector<std::string> expected = countsShown(dialog.out);
    ASSERT_EQ(expected.size(), 11u) << dialog.out;
    EXPECT_EQ(countsShown(r.screen), expected) << r.screen;
  }
}

TEST(StatsCommand, BarsScaleToTheLargestCount) {
  std::vector<Data> records(80, record(1, "N", "n", true, 95));
  records.push_back(record(1, "N", "n", false, 42));
  records.insert(records.end(), 20, record(1, "N", "n", false, 0));
  Fixture f(records);
  for (bool blocks : {false, true}) {
    std::string cell = blocks ? "\xA8\x80" : "#";  // GBK's full block
    Outcome r = run({"stats", f.file("data.dat")}, blocks);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.screen, "  1 to  10: 20 " + repeat(cell, 10) +
                            "\n"
                            " 11 to  20:  0\n"
                            " 21 to  30:  0\n"
                            " 31 to  40:  0\n"
                            " 41 to  50:  1 " +
                            cell +
                            "\n"
                            " 51 to  60:  0\n"
                            " 61 to  70:  0\n"
                            " 71 to  80:  0\n"
                            " 81 to  90:  0\n"
                            " 91 to 100: 80 " +
                            repeat(cell, 40) + "\nAverage: 75.66\n");
  }
  Fixture empty(std::vector<Data>{});
  Outcome r = run({"stats", empty.file("data.dat")});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.screen, "No records.\n");
}

TEST(ExportImport, RoundTripGivesBackTheSameBytes) {
  std::vector<Data> records = datagen::sampleClass();
  std::vector<Data> more = datagen::randomRecords(300, 7);
  records.insert(records.end(), more.begin(), more.end());
  records.push_back(record(-2147483647 - 1, "a,b \"c\"", "x y", false, 0));
  records.push_back(record(2147483647, "", "", true, 100));
  // Text a spreadsheet would take for a formula, and text that already
  // begins with apostrophes.
  records.push_back(record(-5, "=2*3", "=1+2", true, 5));
  records.push_back(record(6, "+86", "-x", false, 6));
  records.push_back(record(7, "@A1", "'=x", true, 7));
  records.push_back(record(8, "''-1", "'Tom", false, 8));
  Fixture f(records);
  Outcome exported = run({"export", f.file("data.dat"), f.file("out.csv")});
  EXPECT_EQ(exported.status, 0);
  EXPECT_EQ(exported.screen + exported.out + exported.bytes + exported.err, "");
  std::string csv = readFile(f.file("out.csv"));
  EXPECT_TRUE(
      csv.starts_with("\xEF\xBB\xBF"  // the byte-order mark Excel needs
                      "serial,number,name,gender,score\r\n"
                      "1,2023001,\xE5\xBC\xA0\xE4\xBC\x9F,\xE7\x94\xB7,92\r\n"  // 张伟, 男
                      "2,2023002,\xE6\x9D\x8E\xE5\xA8\x9C,\xE5\xA5\xB3,88\r\n"  // 李娜, 女
                      "3,2023003,Tom,\xE7\x94\xB7,75\r\n"))
      << csv.substr(0, 200);
  EXPECT_TRUE(
      csv.ends_with("-2147483648,\"a,b \"\"c\"\"\",x y,\xE5\xA5\xB3,0\r\n"
                    "2147483647,,,\xE7\x94\xB7,100\r\n"
                    "-5,'=2*3,'=1+2,\xE7\x94\xB7,5\r\n"
                    "6,'+86,-x,\xE5\xA5\xB3,6\r\n"
                    "7,'@A1,''=x,\xE7\x94\xB7,7\r\n"
                    "8,'''-1,'Tom,\xE5\xA5\xB3,8\r\n"))
      << csv.substr(csv.size() - 200);

  // Standard output is for scripts: no byte-order mark.
  Outcome toStdout = run({"export", f.file("data.dat"), "-"});
  EXPECT_EQ(toStdout.status, 0);
  EXPECT_EQ("\xEF\xBB\xBF" + toStdout.bytes, csv);
  EXPECT_EQ(toStdout.screen + toStdout.out, "");

  Outcome imported = run({"import", f.file("out.csv"), f.file("back.dat")});
  EXPECT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(imported.out, std::to_string(records.size()) + " records written to " +
                              f.file("back.dat") + " (read as UTF-8, separated by commas)\n");
  EXPECT_EQ(imported.err, "");
  EXPECT_EQ(readFile(f.file("back.dat")), readFile(f.file("data.dat")));
}

TEST(ExportImport, ASpreadsheetsCsvImports) {
  Fixture f(std::vector<Data>{});
  writeFile(f.file("roster.csv"),
            "\xEF\xBB\xBF"
            "Name,Score, gender ,NUMBER\r\n"
            "\"Li, Na\",88,F,S001\r\n"
            "\xE5\xBC\xA0\xE4\xBC\x9F,92,\xE7\x94\xB7,S002\r\n"  // 张伟, 男
            "\"Tom \"\"T\"\"\",75,male,S003\r\n"
            ",,,\r\n"  // an empty row of the sheet
            "\"A, B\",+7,Female,\"\"\r\n"
            "Bob, 81 ,1,S005\r\n"
            "Cy,0,0,S006");  // no line end after the last row
  Outcome r = run({"import", f.file("roster.csv"), f.file("class.dat")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "6 records written to " + f.file("class.dat") +
                       " (read as UTF-8, separated by commas)\n");
  EXPECT_EQ(readFile(f.file("class.dat")), datagen::encode({
                                               record(1, "S001", "Li, Na", false, 88),
                                               record(2, "S002", "\xD5\xC5\xCE\xB0", true, 92),
                                               record(3, "S003", "Tom \"T\"", true, 75),
                                               record(4, "", "A, B", false, 7),
                                               record(5, "S005", "Bob", true, 81),
                                               record(6, "S006", "Cy", false, 0),
                                           }));
}

// Rows as a spreadsheet saves them: fields joined by `separator`, in quotes
// where they hold it, a quote or a line end, and CR LF after each row.
std::string sheet(const std::vector<std::vector<std::string>>& rows, char separator) {
  std::string text;
  for (const auto& row : rows) {
    for (size_t i = 0; i < row.size(); ++i) {
      if (i > 0) text += separator;
      const std::string& field = row[i];
      if (field.find_first_of(std::string("\"\r\n") + separator) == std::string::npos) {
        text += field;
        continue;
      }
      text += '"';
      for (char c : field) text += c == '"' ? "\"\"" : std::string(1, c);
      text += '"';
    }
    text += "\r\n";
  }
  return text;
}

// UTF-8 text as UTF-16 with its byte-order mark, as Excel saves "Unicode
// Text".
std::string utf16(std::string_view utf8, bool bigEndian) {
  std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  auto put = [&](uint32_t unit) {
    char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    out += bigEndian ? std::string{high, low} : std::string{low, high};
  };
  for (size_t i = 0; i < utf8.size();) {
    auto lead = static_cast<unsigned char>(utf8[i]);
    size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    uint32_t c = n == 1 ? lead : lead & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) c = c << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += n;
    if (c < 0x10000) {
      put(c);
    } else {
      put(0xD800 + ((c - 0x10000) >> 10));
      put(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
  }
  return out;
}

TEST(ImportCommand, ReadsTheFormsSpreadsheetsSave) {
  // One class in every form: English or Chinese column names (学号, 姓名, 性别,
  // 成绩 or 分数), names that hold a separator or a quote.
  const std::vector<std::string> english = {"number", "name", "gender", "score"};
  const std::vector<std::string> chinese = {"\xE5\xAD\xA6\xE5\x8F\xB7", "\xE5\xA7\x93\xE5\x90\x8D",
                                            "\xE6\x80\xA7\xE5\x88\xAB", "\xE6\x88\x90\xE7\xBB\xA9"};
  std::vector<std::string> chineseScore = chinese;
  chineseScore[3] = "\xE5\x88\x86\xE6\x95\xB0";
  const std::vector<std::vector<std::string>> rows = {
      {"2023001", "\xE5\xBC\xA0\xE4\xBC\x9F", "\xE7\x94\xB7", "92"},  // 张伟, 男
      {"0012", "Li, Na", "\xE5\xA5\xB3", "88"},                       // 女
      {"S3", "O\"K;", "M", "75"}};
  auto with = [&](const std::vector<std::string>& header) {
    std::vector<std::vector<std::string>> all = {header};
    all.insert(all.end(), rows.begin(), rows.end());
    return all;
  };
  const std::vector<Data> records = {record(1, "2023001", "\xD5\xC5\xCE\xB0", true, 92),
                                     record(2, "0012", "Li, Na", false, 88),
                                     record(3, "S3", "O\"K;", true, 75)};
  // Plain "CSV" of Excel on Chinese Windows: GBK, as the records keep it.
  const std::string gbk =
      "\xD1\xA7\xBA\xC5,\xD0\xD5\xC3\xFB,\xD0\xD4\xB1\xF0,\xB3\xC9\xBC\xA8\r\n"
      "2023001,\xD5\xC5\xCE\xB0,\xC4\xD0,92\r\n"
      "0012,\"Li, Na\",\xC5\xAE,88\r\n"
      "S3,\"O\"\"K;\",M,75\r\n";
  const struct {
    std::string bytes;
    std::string form;
    std::string note;  // on standard error, after the file's name
  } cases[] = {
      {sheet(with(english), ','), "read as UTF-8, separated by commas", ""},
      {"\xEF\xBB\xBF" + sheet(with(chinese), ';'), "read as UTF-8, separated by semicolons", ""},
      {utf16(sheet(with(chineseScore), '\t'), false), "read as UTF-16 LE, separated by tabs", ""},
      {utf16(sheet(with(english), ';'), true), "read as UTF-16 BE, separated by semicolons", ""},
      {gbk, "read as GBK, separated by commas", ""},
      // The text export, saved again as UTF-8 by an editor.
      {"1\t2023001\t\xE5\xBC\xA0\xE4\xBC\x9F\t\xE7\x94\xB7\t92\r\n"
       "2\t0012\tLi, Na\t\xE5\xA5\xB3\t88\r\n3\tS3\tO\"K;\t\xE7\x94\xB7\t75\r\n",
       "read as UTF-8, separated by tabs, without a header", ""},
      // A comment column and an empty last column are left out.
      {sheet({{"number", "name", "comment", "gender", "score", ""},
              {"2023001", "\xE5\xBC\xA0\xE4\xBC\x9F", "new", "\xE7\x94\xB7", "92", ""},
              {"0012", "Li, Na", "", "\xE5\xA5\xB3", "88", ""},
              {"S3", "O\"K;", "=1+2", "M", "75", ""}},
             ','),
       "read as UTF-8, separated by commas",
       ":1: note: columns 'comment' and 6 (no name) are left out\n"},
  };
  for (const auto& c : cases) {
    Fixture f(std::vector<Data>{});
    writeFile(f.file("in.csv"), c.bytes);
    Outcome r = run({"import", f.file("in.csv"), f.file("class.dat")});
    EXPECT_EQ(r.status, 0) << c.form << "\n" << r.err;
    EXPECT_EQ(r.out, "3 records written to " + f.file("class.dat") + " (" + c.form + ")\n");
    EXPECT_EQ(r.err, c.note.empty() ? "" : f.file("in.csv") + c.note);
    EXPECT_EQ(readFile(f.file("class.dat")), datagen::encode(records)) << c.form;
  }
}

TEST(ImportCommand, TheTextExportImportsAsItStands) {
  // The sequential list's only way to save: its text export, in GBK with
  // tabs and no header. Serials come back as they were, and the names as
  // written, quotes and apostrophes included. A class of girls with Latin
  // names is GBK too, though its bytes pass for UTF-8 (女, C5 AE, as Ů).
  const std::vector<Data> classes[] = {
      {record(7, "2023001", "\xD5\xC5\xCE\xB0", true, 92), record(-3, "0012", "\"Li", false, 0),
       record(100, "'=1+2", "Tom, Jr", true, 100), record(2, "", "", false, 55)},
      {record(1, "S1", "Amy", false, 90), record(2, "S2", "Bea", false, 80)},
  };
  for (const std::vector<Data>& records : classes) {
    Fixture f(records);
    f.run(Structure::Sequential, "1\n4\n" + f.file("class") + "\n5\n4\n");
    Outcome r = run({"import", f.file("class.txt"), f.file("back.dat")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, std::to_string(records.size()) + " records written to " + f.file("back.dat") +
                         " (read as GBK, separated by tabs, without a header)\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(readFile(f.file("back.dat")), readFile(f.file("data.dat")));
  }
}

TEST(ImportCommand, EveryProblemIsOneLineAndNothingIsWritten) {
  const std::string header = "serial,number,name,gender,score\n";
  const struct {
    std::string csv;
    std::vector<std::string> problems;  // "LINE: what is wrong", notes among them
    std::string form = "read as UTF-8, separated by commas";
  } cases[] = {
      {header + "1,S0123456789,Tom,M,90\n",
       {"2: number 'S0123456789' takes 11 bytes in GBK, more than 10"}},
      {header + "1,S1,\xE5\xBC\xA0\xE4\xBC\x9F\xE5\xBC\xA0\xE4\xBC\x9F\xE5\xBC\xA0,M,90\n",
       {"2: name '\xE5\xBC\xA0\xE4\xBC\x9F\xE5\xBC\xA0\xE4\xBC\x9F\xE5\xBC\xA0' takes 10 bytes in "
        "GBK, more than 9"}},
      {header + "1,S1,\xF0\x9F\x98\x80,M,90\n",
       {"2: name '\xF0\x9F\x98\x80' has a character that GBK cannot hold"}},
      // Lines that are no text of the encoding the file is read in.
      {"\xEF\xBB\xBF" + header + "1,S1,\xD5\xC5,M,90\n",
       {"2: not UTF-8 text, though the file begins with UTF-8's byte-order mark"},
       "read as UTF-8"},
      {header + "1,S1,\xFF,M,90\r\n2,S2,\xD5\xC5,F,80\r\n3,S3,\xD5,M,1\r\n",
       {"2: neither UTF-8 nor GBK text (save the sheet as CSV UTF-8)",
        "4: neither UTF-8 nor GBK text (save the sheet as CSV UTF-8)"},
       "read as GBK"},
      // A Western code page, named with the line as it would read; one such
      // line in a UTF-8 file is that line's problem alone.
      {header + "1,S1,M\xFCller,M,90\r\n2,S2,Ann,F,80\r\n3,S3,Ren\xE9"
                "e,F,85\r\n",
       {"2: it seems to be Windows-1252 ('1,S1,M\xC3\xBCller,M,90'), which import does not "
        "read: save the sheet as CSV UTF-8",
        "4: it seems to be Windows-1252 ('3,S3,Ren\xC3\xA9"
        "e,F,85'), which import does not "
        "read: save the sheet as CSV UTF-8"},
       "read as Windows-1252"},
      {header + "1,S1,\xE5\xBC\xA0\xE4\xBC\x9F,M,90\r\n2,S2,M\xFCller,M,80\r\n",
       {"3: not UTF-8 text like the rest of the file; it seems to be Windows-1252 "
        "('2,S2,M\xC3\xBCller,M,80'): correct it in the sheet, or save the sheet as CSV UTF-8"},
       "read as UTF-8"},
      {header + "1,S1,\xD0\x90,M,90\r\n",
       {"2: this line reads as UTF-8 '1,S1,\xD0\x90,M,90' and as GBK '1,S1,\xE8\xA2\x97,M,90', "
        "and nothing tells which is right: save the sheet as CSV UTF-8"},
       "read as UTF-8 or GBK"},
      {utf16(header, false) + std::string("\x00\xD8,\x00\n\x00\x41", 7),
       {"2: not UTF-16 text: half a character", "3: not UTF-16 text: half a character"},
       "read as UTF-16 LE"},
      {utf16(header + "1,S1,\xF0\xA0\x80\x80,M,90\r\n", true),  // U+20000, two units
       {"2: name '\xF0\xA0\x80\x80' has a character that GBK cannot hold"},
       "read as UTF-16 BE, separated by commas"},
      // What the entry dialog refuses: a control character in a number or a
      // name, a score outside 0 to 100.
      {header + std::string("1,S1,T\0m,M,90\n", 14) + "2,\"S\t2\",Ann,F,80\n" +
           "3,S3,\"A\r\nB\",M,70\n4,S4,\x1B[2J,F,60\n5,S5\x7F,Bob,M,50\n",
       {"2: name 'T?m' has a zero byte", "3: number 'S?2' has a tab",
        "4: name 'A??B' has a line break", "5: name '?[2J' has a control character",
        "6: number 'S5?' has a control character"}},
      {header + "1,S1,Tom,M,101\n2,S2,Ann,F,-5\n3,S3,Cy,M,32767\n4,S4,Di,F,0\n5,S5,Ed,M,100\n",
       {"2: score '101' is not an integer from 0 to 100",
        "3: score '-5' is not an integer from 0 to 100",
        "4: score '32767' is not an integer from 0 to 100"}},
      {header + "1,S1,Tom,X,90\n",
       {"2: gender 'X' is none of \xE7\x94\xB7, \xE5\xA5\xB3, M, F, male, female, 1, 0"}},
      {header + "1,S1,Tom,M,90.5\n1,S2,Ann,F,32768\n1,S3,Cy,M,\n",
       {"2: score '90.5' is not an integer from 0 to 100",
        "3: score '32768' is not an integer from 0 to 100",
        "4: score '' is not an integer from 0 to 100"}},
      {header + "x,S1,Tom,M,90\n",
       {"2: serial 'x' is not an integer from -2147483648 to 2147483647"}},
      // Several problems of one row, each on its own line.
      {header + "1,S1,Tom,boy,high\n",
       {"2: gender 'boy' is none of \xE7\x94\xB7, \xE5\xA5\xB3, M, F, male, female, 1, 0",
        "2: score 'high' is not an integer from 0 to 100"}},
      {header + "1,S1,Tom,M\n1,S1\n1,S1,Tom,M,90,x\n1,S1,Tom,M,90,x,y\n",
       {"2: missing column 'score'", "3: missing columns 'name', 'gender' and 'score'",
        "4: extra field 'x' after the last column", "5: 2 extra fields after the last column"}},
      // Rows are counted as the sheet counts them: a line end inside quotes
      // starts no row, an empty line is one.
      {header + "1,S1,\"A,\nB\",M,90\r\n2,S2,Ann,F,-\r\n\r\n3,S3,Cy,M,x\r\n",
       {"2: name 'A,?B' has a line break", "3: score '-' is not an integer from 0 to 100",
        "5: score 'x' is not an integer from 0 to 100"}},
      {header + "1,S1,\"Tom\"my,M,90\n", {"2: text after the closing quote of a field"}},
      {header + "1,S1,Tom,M,90\n2,S2,\"Ann,F,80\n", {"3: a quoted field is never closed"}},
      {"", {"1: no header line"}},
      {"\r\nTom,M,90\r\n",
       {"2: no header: no row names the columns number, name, gender and score (\xE5\xAD\xA6"
        "\xE5\x8F\xB7, \xE5\xA7\x93\xE5\x90\x8D, \xE6\x80\xA7\xE5\x88\xAB, \xE6\x88\x90\xE7"
        "\xBB\xA9); add a row of them above the first record"}},
      // What a spreadsheet saves for characters its encoding has not.
      {header + "1,S1,?"
                "?,M,90\n2,?"
                "?"
                "?,Ann,F,80\n",
       {"2: name '?"
        "?' is only question marks: the program that saved the sheet could not save "
        "its characters (save it as CSV UTF-8)",
        "3: number '?"
        "?"
        "?' is only question marks: the program that saved the sheet could not "
        "save its characters (save it as CSV UTF-8)"}},
      {"nummer;name;gender;score\n",
       {"1: note: column 'nummer' is left out", "1: no 'number' column"},
       "read as UTF-8, separated by semicolons"},
      {"number,name,Name,score\n",
       {"1: column 'Name' is a second 'name' column", "1: no 'gender' column"}},
      // A long value is cut short, and control bytes are not shown.
      {header + "1,S1,Tom,\x1B]0;title\x07" + std::string(40, 'x') + ",90\n",
       {"2: gender '?]0;title?" + std::string(22, 'x') +
        "...' is none of \xE7\x94\xB7, \xE5\xA5\xB3, M, F, male, female, 1, 0"}},
  };
  for (const auto& c : cases) {
    Fixture f(std::vector<Data>{});
    std::string in = f.file("in.csv");
    writeFile(in, c.csv);
    Outcome r = run({"import", in, f.file("class.dat")});
    std::string expected;
    size_t n = 0;
    for (const std::string& problem : c.problems) {
      expected += in + ":" + problem + "\n";
      if (problem.find(": note: ") == std::string::npos) ++n;
    }
    expected += "mis: " + std::to_string(n) + (n == 1 ? " problem" : " problems") + " in '" + in +
                "' (" + c.form + "); nothing written\n";
    EXPECT_EQ(r.err, expected) << c.csv;
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(namesIn(f.path()), (std::vector<std::string>{"data.dat", "in.csv"}))
        << "nothing written";
  }
}

// A class list as teachers keep it: a title above the header, empty rows
// and columns, spaces an input method typed (U+3000, U+00A0), traditional
// or English names of the columns, 男生 and 女生, a score formatted 0.0.
TEST(ImportCommand, TheHeaderIsTheFirstRowNamingTheColumns) {
  const std::string zhang = "\xE5\xBC\xA0\xE4\xBC\x9F";  // 张伟
  const std::string ideographicSpace = "\xE3\x80\x80", noBreakSpace = "\xC2\xA0";
  const std::string rows = ",2023001 , " + zhang + ideographicSpace +
                           ",\xE7\x94\xB7\xE7\x94\x9F,92.0\r\n" + ",\"" + noBreakSpace +
                           "0012\",\" Li Na \",\xE5\xA5\xB3\xE7\x94\x9F,88\r\n";
  const struct {
    std::string top;  // the rows above the records
    std::string form;
  } cases[] = {
      {",number,name,gender,score\r\n", ""},
      {"\xE4\xB8\x89\xE7\x8F\xAD,,,,\r\n,,,,\r\n,\xE5\xAD\xB8\xE8\x99\x9F" + ideographicSpace +
           ",\xE5\xA7\x93\xE5\x90\x8D,\xE6\x80\xA7\xE5\x88\xA5" + noBreakSpace +
           ",\xE6\x88\x90\xE7\xB8\xBE\r\n",  // 三班 above 學號 姓名 性別 成績
       ", the header on row 3"},
      {",Class 3B scores,,,\r\n,Student ID,Name,Gender,Score\r\n", ", the header on row 2"},
  };
  for (const auto& c : cases) {
    Fixture f(std::vector<Data>{});
    writeFile(f.file("in.csv"), c.top + rows);
    Outcome r = run({"import", f.file("in.csv"), f.file("class.dat")});
    EXPECT_EQ(r.status, 0) << c.top << r.err;
    EXPECT_EQ(r.err, "") << c.top;
    EXPECT_EQ(r.out, "2 records written to " + f.file("class.dat") +
                         " (read as UTF-8, separated by commas" + c.form + ")\n");
    EXPECT_EQ(readFile(f.file("class.dat")),
              datagen::encode({record(1, "2023001", "\xD5\xC5\xCE\xB0", true, 92),
                               record(2, "0012", "Li Na", false, 88)}))
        << c.top;
  }
}

TEST(ImportCommand, ATitleThatIsANumberAboveTabsIsNoTextExport) {
  // Excel's "Unicode Text" pads a title row with tabs; its first field is a
  // number, as the text export's serials are, but a header follows.
  Fixture f(std::vector<Data>{});
  writeFile(f.file("in.txt"), "2024\t\t\t\r\nnumber\tname\tgender\tscore\r\nS1\tTom\tM\t90\r\n");
  Outcome r = run({"import", f.file("in.txt"), f.file("class.dat")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "1 records written to " + f.file("class.dat") +
                       " (read as UTF-8, separated by tabs, the header on row 2)\n");
  EXPECT_EQ(readFile(f.file("class.dat")), datagen::encode({record(1, "S1", "Tom", true, 90)}));
}

TEST(ImportCommand, TheTextExportSavedAgainBySpreadsheetsImports) {
  // LibreOffice saves the lines again with its text in quotes, or as CSV
  // with commas; there is no header in either.
  const std::string zhang = "\xE5\xBC\xA0\xE4\xBC\x9F";  // 张伟
  const struct {
    std::string bytes, form;
  } cases[] = {
      {"1\t\"2023001\"\t\"" + zhang +
           "\"\t\"\xE7\x94\xB7\"\t92\r\n2\t\"S2\"\t\"Amy\"\t\"F\"\t88\r\n",
       "read as UTF-8, separated by tabs, without a header"},
      {"1,2023001," + zhang + ",\xE7\x94\xB7,92\r\n2,S2,Amy,F,88\r\n",
       "read as UTF-8, separated by commas, without a header"},
  };
  for (const auto& c : cases) {
    Fixture f(std::vector<Data>{});
    writeFile(f.file("class.txt"), c.bytes);
    Outcome r = run({"import", f.file("class.txt"), f.file("class.dat")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "2 records written to " + f.file("class.dat") + " (" + c.form + ")\n");
    EXPECT_EQ(readFile(f.file("class.dat")),
              datagen::encode({record(1, "2023001", "\xD5\xC5\xCE\xB0", true, 92),
                               record(2, "S2", "Amy", false, 88)}));
  }
}

std::string workbookFixture(const std::string& name) {
  return readFile(std::string(SOURCE_DIR) + "/tests/records/fixtures/" + name);
}

// The workbooks of tests/records/fixtures, saved by LibreOffice: a title
// above the header, numbers in a 0000000 format, scores in a 0.0 format, a
// formula column, a sheet of notes before the class in roster.*.
TEST(ImportCommand, ReadsWorkbooksKnownByTheirContent) {
  const std::string klass = "\xE4\xB8\x89\xE7\x8F\xAD";                     // 三班
  const std::string zhang = "\xD5\xC5\xCE\xB0", wang = "\xCD\xF5\xB7\xBC";  // 张伟, 王芳 in GBK
  const std::string records = datagen::encode(
      {record(1, "0012301", zhang, true, 92), record(2, "0012302", wang, false, 88),
       record(3, "0012303", "Amy", false, 59), record(4, "0012304", zhang, true, 89)});
  for (const char* file : {"roster.xlsx", "roster.ods"}) {
    Fixture f(std::vector<Data>{});
    writeFile(f.file("class list"), workbookFixture(file));  // no extension to go by
    Outcome r = run({"import", "--sheet", klass, f.file("class list"), f.file("class.dat")});
    EXPECT_EQ(r.status, 0) << file << r.err;
    EXPECT_EQ(r.err,
              f.file("class list") + ", sheet '" + klass +
                  "', row 2: note: column '\xE8\xAF\x84\xE5\xAE\x9A' is left out\n");  // 评定
    EXPECT_EQ(r.out, "4 records written to " + f.file("class.dat") + " (sheet '" + klass +
                         "', the header on row 2)\n");
    EXPECT_EQ(readFile(f.file("class.dat")), records) << file;
  }
  // class.*: a score of 87.5, a name too long, each named with its row.
  for (const char* file : {"class.xlsx", "class.ods"}) {
    Fixture f(std::vector<Data>{});
    writeFile(f.file(file), workbookFixture(file));
    Outcome r = run({"import", f.file(file), f.file("class.dat")});
    const std::string where = f.file(file) + ", sheet '" + klass + "', row ";
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, where + "2: note: column '\xE8\xAF\x84\xE5\xAE\x9A' is left out\n" + where +
                         "4: score '87.5' is not a whole number: round it in the sheet\n" + where +
                         "5: name 'M\xC3\xBCller Anna' takes 12 bytes in GBK, more than 9\n"
                         "mis: 2 problems in '" +
                         f.file(file) + "' (sheet '" + klass +
                         "', the header on row 2); nothing written\n")
        << file;
    EXPECT_EQ(namesIn(f.path()), (std::vector<std::string>{file, "data.dat"}));
  }
}

TEST(ImportCommand, AWorkbookThatCannotBeReadIsOneLine) {
  const struct {
    std::vector<std::string> options;
    std::string bytes, err;
  } cases[] = {
      {{"--sheet=\xE5\x9B\x9B\xE7\x8F\xAD"},  // 四班
       workbookFixture("class.ods"),
       ": no sheet named '\xE5\x9B\x9B\xE7\x8F\xAD'; its sheets: '\xE4\xB8\x89\xE7\x8F\xAD', "
       "'Notes'\n"},
      {{},
       std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\0'),
       ": an Excel 97-2003 workbook (.xls): save it as .xlsx (Excel Workbook)\n"},
      {{"--sheet", "x"},
       "number,name,gender,score\nS1,Tom,M,90\n",
       " is no workbook, and has no sheet 'x'\n"},
  };
  for (const auto& c : cases) {
    Fixture f(std::vector<Data>{});
    writeFile(f.file("in"), c.bytes);
    std::vector<std::string> args = {"import"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {f.file("in"), f.file("class.dat")});
    Outcome r = run(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "mis: '" + f.file("in") + "'" + c.err);
    EXPECT_EQ(namesIn(f.path()), (std::vector<std::string>{"data.dat", "in"}));
  }
  EXPECT_EQ(run({"import", "a", "b", "--sheet"}).err,
            "mis: --sheet needs the name of a worksheet (try 'mis help import')\n");
}

TEST(ImportCommand, ANoteOfManyColumnsIsCutWithACount) {
  std::string header = "number,name,gender,score", row = "S1,Tom,M,90";
  for (int i = 1; i <= 100000; ++i) {
    header += ",c" + std::to_string(i);
    row += ",";
  }
  Fixture f(std::vector<Data>{});
  writeFile(f.file("in.csv"), header + "\n" + row + "\n");
  Outcome r = run({"import", f.file("in.csv"), f.file("class.dat")});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, f.file("in.csv") +
                       ":1: note: columns 'c1', 'c2', 'c3', 'c4', 'c5', 'c6', 'c7', 'c8', 'c9', "
                       "'c10' and 99,990 more are left out\n");
}

TEST(ImportCommand, ANumberGivenTwiceIsWrittenWithAWarning) {
  // The entry dialog takes a number twice; import names both lines. Rows
  // without a number are no repeats of each other.
  Fixture f(std::vector<Data>{});
  writeFile(f.file("in.csv"),
            "number,name,gender,score\nS1,Tom,M,90\n,Ann,F,80\nS2,Cy,M,70\n,Di,F,60\n"
            "S1,Ed,M,50\nS1,Fay,F,40\n");
  Outcome r = run({"import", f.file("in.csv"), f.file("class.dat")});
  EXPECT_EQ(r.status, 0);
  const std::string repeated =
      ": warning: student number 'S1' is also on line 2; both are "
      "written, and a search finds the first\n";
  EXPECT_EQ(r.err, f.file("in.csv") + ":6" + repeated + f.file("in.csv") + ":7" + repeated);
  EXPECT_EQ(readFile(f.file("class.dat")),
            datagen::encode({record(1, "S1", "Tom", true, 90), record(2, "", "Ann", false, 80),
                             record(3, "S2", "Cy", true, 70), record(4, "", "Di", false, 60),
                             record(5, "S1", "Ed", true, 50), record(6, "S1", "Fay", false, 40)}));
}

// The file a command writes may be the user's only copy (a class list, a
// data file): import and export replace it only when told to.
TEST(Commands, AnExistingFileIsReplacedOnlyWithForce) {
  Fixture f({record(1, "S1", "Tom", true, 90)});
  writeFile(f.file("in.csv"), "number,name,gender,score\nS1,Tom,M,90\n");
  const std::string csv =
      "\xEF\xBB\xBFserial,number,name,gender,score\r\n1,S1,Tom,\xE7\x94\xB7,90\r\n";
  const struct {
    std::string command, in, out;
    std::string written;  // what the target holds once replaced
  } cases[] = {
      {"import", f.file("in.csv"), f.file("mine.dat"), readFile(f.file("data.dat"))},
      {"export", f.file("data.dat"), f.file("mine.csv"), csv},
  };
  for (const auto& c : cases) {
    writeFile(c.out, "MINE");
    Outcome r = run({c.command, c.in, c.out});
    EXPECT_EQ(r.status, 1) << c.command;
    EXPECT_EQ(r.err, "mis: '" + c.out + "' exists; use --force to replace it\n");
    EXPECT_EQ(readFile(c.out), "MINE");
    for (auto args : {std::vector<std::string>{c.command, "--force", c.in, c.out},
                      std::vector<std::string>{c.command, c.in, c.out, "--force"}}) {
      writeFile(c.out, "MINE");
      r = run(args);
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(readFile(c.out), c.written) << c.command;
    }
  }
}

#ifndef _WIN32
TEST(ImportCommand, ARosterFromAPipeIsWaitedFor) {
  // A roster piped from another program: the pipe may be empty for a while
  // before its writer speaks.
  Fixture f({});
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::string_view csv = "number,name,gender,score\nS1,Tom,M,90\n";
    EXPECT_EQ(write(ends[1], csv.data(), csv.size()), static_cast<ssize_t>(csv.size()));
    close(ends[1]);
  });
  Outcome r = run({"import", "/dev/fd/" + std::to_string(ends[0]), f.file("new.dat")});
  writer.join();
  close(ends[0]);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(readFile(f.file("new.dat")), datagen::encode({record(1, "S1", "Tom", true, 90)}));
}
#endif

TEST(ExportCommand, FieldsThatAreNoGbkAreWrittenWithQuestionMarksAndReported) {
  Fixture f({record(1, "S1", "Tom", true, 90), record(2, "\xFFS2", "A\xFF\xD5\xC5", false, 80),
             record(3, "S3", "\xC4", true, 70)});
  Outcome r = run({"export", f.file("data.dat"), "-"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.bytes,
            "serial,number,name,gender,score\r\n1,S1,Tom,\xE7\x94\xB7,90\r\n"
            "2,?S2,A?\xE5\xBC\xA0,\xE5\xA5\xB3,80\r\n3,S3,?,\xE7\x94\xB7,70\r\n");
  std::string data = "'" + f.file("data.dat") + "'";
  EXPECT_EQ(r.err, "mis: " + data +
                       ": record 2: the number is not valid GBK; \"?\" written for its bad bytes\n"
                       "mis: " +
                       data +
                       ": record 2: the name is not valid GBK; \"?\" written for its bad bytes\n"
                       "mis: " +
                       data +
                       ": record 3: the name is not valid GBK; \"?\" written for its bad bytes\n");
}

TEST(ExportCommand, OnlyTextASpreadsheetWouldComputeGetsAnApostrophe) {
  // A tab or a CR at the start is a formula's too; a negative serial or
  // score is a number, which a spreadsheet must keep as one. A sign or an
  // "@" before a plain word is a name, which goes out as it is.
  const struct {
    std::string text;   // a student number
    std::string field;  // as the CSV holds it
  } cases[] = {
      {"=1+2", "'=1+2"},
      {"=Ann", "'=Ann"},
      {"-5", "'-5"},
      {"+86", "'+86"},
      {"-.5", "'-.5"},
      {"-A1", "'-A1"},
      {"@SUM(A1)", "'@SUM(A1)"},
      {"-2+3", "'-2+3"},
      {"+Ann|x", "'+Ann|x"},
      {"-TRUE", "'-TRUE"},
      {"-rc", "'-rc"},
      {"-", "'-"},
      {"\tTab", "'\tTab"},
      {"\rCR", "\"'\rCR\""},
      {"''-5", "'''-5"},
      {"-Ann", "-Ann"},
      {"@Lee", "@Lee"},
      {"+Ann Lee", "+Ann Lee"},
      {"-A.B", "-A.B"},
      {"-\xD5\xC5\xCE\xB0", "-\xE5\xBC\xA0\xE4\xBC\x9F"},  // -张伟
      {"'-Ann", "'-Ann"},
      {"a=b", "a=b"},
      {"O'Neil", "O'Neil"},
  };
  std::vector<Data> records, imports;
  std::string expected = "serial,number,name,gender,score\r\n";
  for (const auto& c : cases) {
    records.push_back(record(-7, c.text, "n", true, -5));
    expected += "-7," + c.field + ",n,\xE7\x94\xB7,-5\r\n";
    // Import takes no control character and no score below 0.
    if (c.text.find_first_of("\t\r") == std::string::npos) {
      imports.push_back(record(7, c.text, "n", true, 50));
    }
  }
  Fixture f(records);
  Outcome r = run({"export", f.file("data.dat"), "-"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.bytes, expected);

  // Import takes back exactly what was exported, apostrophes and all.
  datagen::writeDataFile(f.file("imports.dat"), imports);
  EXPECT_EQ(run({"export", f.file("imports.dat"), f.file("out.csv")}).status, 0);
  Outcome imported = run({"import", f.file("out.csv"), f.file("back.dat")});
  EXPECT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(readFile(f.file("back.dat")), readFile(f.file("imports.dat")));
}

TEST(Commands, FilesThatCannotBeReadOrWritten) {
  Fixture f(datagen::sampleClass());
  std::string missing = f.file("missing");
  writeFile(f.file("in.csv"), "number,name,gender,score\nS1,Tom,M,90\n");
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"list", missing}, "mis: cannot open '" + missing + "'\n"},
      {{"stats", f.path()}, "mis: cannot open '" + f.path() + "'\n"},
      {{"export", missing, "-"}, "mis: cannot open '" + missing + "'\n"},
      {{"export", f.file("data.dat"), f.path()},
       "mis: '" + f.path() + "' exists; use --force to replace it\n"},
      {{"export", "--force", f.file("data.dat"), f.path()},
       "mis: cannot create '" + f.path() + "'\n"},
      {{"export", f.file("data.dat"), f.file("no/such.csv")},
       "mis: cannot create '" + f.file("no/such.csv") + "'\n"},
      {{"import", missing, f.file("new.dat")}, "mis: cannot open '" + missing + "'\n"},
      {{"import", f.path(), f.file("new.dat")}, "mis: cannot open '" + f.path() + "'\n"},
      {{"import", f.file("in.csv"), f.file("no/new.dat")},
       "mis: cannot create '" + f.file("no/new.dat") + "'\n"},
  };
  for (const auto& c : cases) {
    Outcome r = run(c.args);
    EXPECT_EQ(r.status, 1) << c.args[0];
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.screen + r.out + r.bytes, "");
  }
}

// A file written in place that fails part-way: the message says what the
// name holds now, for export and import alike.
TEST(Commands, AFailedWriteInPlaceSaysWhatTheFileHolds) {
  const std::string data = datagen::encode(datagen::sampleClass());
  const struct {
    std::vector<std::string> args;
    std::string target;
  } calls[] = {
      {{"export", "--force", "class.dat", "out"}, "out"},
      {{"import", "--force", "in.csv", "out"}, "out"},
  };
  for (const auto& call : calls) {
    for (bool restored : {true, false}) {
      FakeFileSystem files;
      files.put("class.dat", data);
      files.put("in.csv", "number,name,gender,score\nS1,Tom,M,90\n");
      files.put(call.target, "EARLIER");
      files.link(call.target, "other");
      // The first sync is the backup's.
      if (restored) {
        files.fail(FakeFileSystem::Op::Sync, 2);
      } else {
        files.failFrom(FakeFileSystem::Op::Sync, 2);
      }
      std::vector<const char*> argv;
      for (const std::string& arg : call.args) argv.push_back(arg.c_str());
      StringOutput screen, out, bytes, err;
      EXPECT_EQ(runArguments(argv, {screen, out, bytes, err, files}), 1);
      EXPECT_EQ(err.text, restored ? "mis: cannot write 'out'; an earlier file of that name is "
                                     "unchanged\n"
                                   : "mis: cannot write 'out'; it may be cut; its earlier bytes "
                                     "are kept in 'out.mis-backup'\n")
          << call.args[0];
      EXPECT_EQ(files.bytes(restored ? "other" : "out.mis-backup"), "EARLIER") << call.args[0];
    }
  }
}

// A file that must be written in place and cannot be is refused with the
// reason, and stays as it was.
TEST(Commands, ARefusalToWriteInPlaceSaysWhy) {
  const std::string data = datagen::encode(datagen::sampleClass());
  const struct {
    const char* what;
    std::function<void(FakeFileSystem&)> setUp;
    std::string line;
  } cases[] = {
      {"no place for a backup",
       [](FakeFileSystem& fs) { fs.failFrom(FakeFileSystem::Op::CreateTemporary); },
       "mis: cannot write 'out' in place: no copy of its earlier bytes could be made beside it, "
       "beside the data file, in the current folder or in the home folder; it is unchanged\n"},
      {"no locks", [](FakeFileSystem& fs) { fs.locks = false; },
       "mis: cannot write 'out' in place: its file system has no locks to keep another export "
       "out; it is unchanged\n"},
  };
  for (const auto& c : cases) {
    FakeFileSystem files;
    files.put("class.dat", data);
    files.put("out", "EARLIER");
    files.link("out", "other");
    c.setUp(files);
    StringOutput screen, out, bytes, err;
    std::vector<const char*> argv = {"export", "--force", "class.dat", "out"};
    EXPECT_EQ(runArguments(argv, {screen, out, bytes, err, files}), 1);
    EXPECT_EQ(err.text, c.line) << c.what;
    EXPECT_EQ(files.bytes("other"), "EARLIER") << c.what;
  }
}

// File names in messages, the import's "FILE:LINE:" included, show every
// control character as "?": C0, C1 raw or in UTF-8, the bidi controls.
TEST(Commands, NamesInMessagesShowNoControlCharacter) {
  Fixture f({});
  const struct {
    std::string name;
    std::string shown;
    bool anyFile;  // a name every system's files can have (not Windows': C0, raw bytes)
  } names[] = {
      {"a\x1b[2Jb", "a?[2Jb", false},
      {"x\x9b"
       "2Jy",
       "x?2Jy", false},
      {"x\xc2\x9b"
       "2J\xc2\x9d"
       "0;t\xc2\x9c",
       "x?2J?0;t?", true},
      {"gpj.\xe2\x80\xae"
       "exe",
       "gpj.?exe", true},
      {"\xe2\x81\xa6"
       "x\xe2\x81\xa9",
       "?x?", true},
      {"\xe7\x8f\xad\xe7\xba\xa7", "\xe7\x8f\xad\xe7\xba\xa7", true},  // 班级
  };
  for (const auto& n : names) {
    Outcome r = run({"list", f.file(n.name)});
    EXPECT_EQ(r.err, "mis: cannot open '" + f.file(n.shown) + "'\n");
#ifdef _WIN32
    if (!n.anyFile) continue;
#endif
    writeFile(f.file(n.name), "number,name,gender,score\nS1,Tom,X,90\n");
    r = run({"import", f.file(n.name), f.file("new.dat")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.starts_with(f.file(n.shown) + ":2: ")) << r.err;
    // A field of the file quoted in a message, as the name is.
    if (!isUtf8(n.name)) continue;
    writeFile(f.file("g.csv"), "number,name,gender,score\nS1,Tom," + n.name + ",90\n");
    r = run({"import", f.file("g.csv"), f.file("new.dat")});
    EXPECT_NE(r.err.find("gender '" + n.shown + "' is none of"), std::string::npos) << r.err;
  }
}

TEST(Commands, BadUsageIsOneLineWithStatus2) {
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"lists"}, "mis: unknown command 'lists' (try 'mis --help')\n"},
      {{"list"}, "mis: list needs a data file (try 'mis help list')\n"},
      {{"stats", "a", "b"}, "mis: unexpected argument 'b' (try 'mis help stats')\n"},
      {{"export", "a"}, "mis: export needs DATA and OUT (try 'mis help export')\n"},
      {{"stats", "--force", "a"},
       "mis: unknown option '--force' for stats (try 'mis help stats')\n"},
      {{"import", "a"}, "mis: import needs IN and DATA (try 'mis help import')\n"},
      {{"import", "-f", "a", "b"}, "mis: unknown option '-f' for import (try 'mis help import')\n"},
      {{"import", "a", "b", "c"}, "mis: unexpected argument 'c' (try 'mis help import')\n"},
      {{"help", "nothing"}, "mis: unknown command 'nothing' (try 'mis --help')\n"},
      {{"help", "list", "stats"}, "mis: unexpected argument 'stats' (try 'mis help help')\n"},
      {{"list", "a\x1B[2J"}, "mis: cannot open 'a?[2J'\n"},
  };
  for (const auto& c : cases) {
    Outcome r = run(c.args);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.err.find("cannot open") == std::string::npos ? 2 : 1);
    EXPECT_EQ(r.screen + r.out + r.bytes, "");
  }
  // After "--" a name may begin with a dash; "-" is an operand.
  Outcome r = run({"list", "--", "-x"});
  EXPECT_EQ(r.err, "mis: cannot open '-x'\n");
}

TEST(Commands, HelpForEachCommand) {
  Outcome usage = run({"--help"});
  EXPECT_EQ(usage.status, 0);
  for (const char* line : {"\n  list DATA ", "\n  stats DATA ", "\n  export [--force] DATA OUT ",
                           "\n  import [--force] [--sheet NAME] IN DATA ", "\n  help [COMMAND] "}) {
    EXPECT_NE(usage.out.find(line), std::string::npos) << line;
  }
  EXPECT_EQ(run({"help"}).out, usage.out);
  for (std::string command : {"list", "stats", "export", "import", "help"}) {
    Outcome help = run({"help", command});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: mis " + command + " ")) << help.out;
    EXPECT_EQ(run({command, "--help"}).out, help.out);
    EXPECT_EQ(run({command, "-h", "x", "y"}).out, help.out);
    EXPECT_EQ(help.err + help.screen + help.bytes, "");
  }
}

}  // namespace
}  // namespace mis::test
