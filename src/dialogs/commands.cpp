/*
 * Runs the commands that work on data files without the dialog. runCommand sorts the arguments
 * into a Call, checks them against the command's row in kCommands and calls the function that row
 * names; the help texts and the usage summary are built from the same table. list, stats and
 * export read their records through forEachRecord, while import makes them from CSV text. Results
 * go to the view of standard output that suits them and problems to io.err, so that a pipe carries
 * results alone. The function run returns the exit status.
 */
#include "dialogs/commands.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/terminal_text.h"
#include "dialogs/roster.h"
#include "dialogs/screen.h"
#include "platform/terminal.h"
#include "records/data_file.h"
#include "records/export_file.h"
#include "records/roster.h"
#include "records/sheet_text.h"
#include "records/statistics.h"
#include "records/utf8_text.h"
#include "records/whole_file.h"

namespace mis {

namespace {

// A command as called: its operands, and whether --force was given.
struct Call {
  std::vector<std::string> operands;
  bool force = false;
};

// One row of kCommands. run may index operands up to operandCount without a check, because
// runCommand calls it only with exactly that many.
struct Command {
  std::string_view name;
  std::string_view operands;  // as the usage shows them
  std::string_view needs;     // the operands in words, for a call without them
  std::string_view summary;
  std::string_view help;  // what `mis help NAME` adds to the usage line
  size_t operandCount;
  bool takesForce;
  int (*run)(const Call& call, const CommandIo& io);
};

std::string quoted(std::string_view name) { return "'" + shownName(name) + "'"; }

// Writes `text` as it stands, so a name must go through quoted or shownName before it is put into
// a message.
void complain(const CommandIo& io, const std::string& text) { io.err.write("mis: " + text + "\n"); }

// Nothing to read and no keys: list and stats only print.
class NoInput : public InputSource {
 public:
  long read(char*, size_t) override { return 0; }
};
class NoKeys : public Terminal {
 public:
  bool waitKey(const std::function<void()>& ready) override {
    ready();
    return true;
  }
  void setEcho(bool, const std::function<void()>& ready) override { ready(); }
};

// A console that only prints, for the dialog's own screen functions.
class Screen {
 public:
  explicit Screen(OutputSink& out) : console_(input_, out, keys_) {}
  Console& console() { return console_; }

 private:
  // Members are built in the order they are declared, so input_ and keys_ must stay above
  // console_, which is constructed from both and destroyed before them.
  NoInput input_;
  NoKeys keys_;
  Console console_;
};

// Whether a file's first record is more likely the start of a text: a
// byte-order mark (UTF-16's not followed by 0000 or FFFF, which a serial
// such as -2 or 65279 would give), or 28 bytes of text. A record holds a
// zero byte at the end of its student number, and mostly in its serial.
bool beginsLikeText(const Data& first) {
  // The tests below look at bytes, so the decoded record is first turned back into its file form.
  unsigned char bytes[kRecordSize];
  encodeData(first, bytes);
  std::string_view start(reinterpret_cast<const char*>(bytes), kRecordSize);
  if (start.starts_with(kUtf8ByteOrderMark)) return true;
  if (start.starts_with("\xFF\xFE") || start.starts_with("\xFE\xFF")) {
    std::string_view unit = start.substr(2, 2);
    // The length 2 is needed: from "\0\0" alone the view would stop at the first zero and be
    // empty, and would never equal `unit`. FF FE 41 00 is taken for text, FF FE 00 00 for a
    // record.
    return unit != std::string_view("\0\0", 2) && unit != "\xFF\xFF";
  }
  for (unsigned char c : bytes) {
    // Bytes from 0x80 up pass, so Chinese text in GBK or UTF-8 counts as text too. A single zero
    // byte is enough to make it a record.
    if ((c < 0x20 && c != '\t' && c != '\r' && c != '\n') || c == 0x7F) return false;
  }
  return true;
}

// Says so when the file read as a data file looks like something else: a
// class list named where its data file belongs lists as garbage.
void warnIfNoDataFile(const std::string& name, const DataFileReader& file, const Data* first,
                      const CommandIo& io) {
  const std::string remedy = "; 'mis import' makes a data file of a CSV file or a text export";
  // At most one warning is given, and the one about text goes first. `first` is null when not even
  // one record could be read; then only the size is judged. A file of 60 bytes has 60 % 28 = 4
  // left over and is reported with "4 bytes are", one of 57 with "1 byte is".
  if (first != nullptr && beginsLikeText(*first)) {
    complain(io, "warning: " + quoted(name) +
                     " begins like text, not like a data file of 28-byte records" + remedy);
  } else if (uint64_t piece = file.size() % kRecordSize; piece != 0) {
    complain(io, "warning: " + quoted(name) +
                     " is not a whole number of 28-byte records (its last " +
                     std::to_string(piece) + (piece == 1 ? " byte is" : " bytes are") +
                     " left out)" + remedy);
  }
}

// Calls `each` with every record of the data file `name`, in file order;
// false, with the reason on standard error, when the file cannot be read.
bool forEachRecord(const std::string& name, const CommandIo& io,
                   const std::function<void(const Data&)>& each) {
  DataFileReader file(io.files);
  if (!file.open(name)) {
    complain(io, "cannot open " + quoted(name));
    return false;
  }
  Data record;
  // The first record is read ahead, so that the warning comes before anything `each` may print.
  // The loop below then starts with this same record instead of reading another.
  bool more = file.next(record);
  warnIfNoDataFile(name, file, more ? &record : nullptr, io);
  for (; more; more = file.next(record)) each(record);
  // next gives false both at the end of the file and on an error, and only failed() tells them
  // apart. `each` has by then seen the records before the error, so a caller must be ready to drop
  // or disown what it gathered.
  if (file.failed()) {
    complain(io, "cannot read " + quoted(name));
    return false;
  }
  return true;
}

// `kept` names the file that holds the earlier bytes after Cut.
bool reportWrite(WriteResult result, const std::string& name, const std::string& kept,
                 const CommandIo& io) {
  switch (result) {
    case WriteResult::Written:
      return true;
    case WriteResult::CannotCreate:
      complain(io, "cannot create " + quoted(name));
      return false;
    case WriteResult::WriteFailed:
      complain(io, "cannot write " + quoted(name) + "; an earlier file of that name is unchanged");
      return false;
    case WriteResult::Cut:
      complain(io, "cannot write " + quoted(name) + "; it may be cut; its earlier bytes " +
                       (kept.empty() ? "could not be kept" : "are kept in " + quoted(kept)));
      return false;
    case WriteResult::NoMemory:
      // Written directly rather than through complain, which would have to build a string when
      // memory has just run out.
      io.err.write(kNotEnoughMemory);
      return false;
  }
  return false;
}

int listRecords(const Call& call, const CommandIo& io) {
  Screen screen(io.screen);
  int64_t total = 0;
  bool read = forEachRecord(call.operands[0], io, [&](const Data& record) {
    printRecordLine(screen.console(), record);
    ++total;
  });
  // Lines are printed as records are read, so a read error leaves those already shown but no
  // total, and a script can tell the list is not whole.
  if (!read) return kFailed;
  screen.console().print("Total: ");
  screen.console().printNumber(total);
  screen.console().print("\n");
  return kDone;
}

int showStats(const Call& call, const CommandIo& io) {
  ScoreStatistics statistics;
  if (!forEachRecord(call.operands[0], io,
                     [&](const Data& record) { statistics.add(record.siCScore); })) {
    return kFailed;
  }
  Screen screen(io.screen);
  Console& console = screen.console();
  if (statistics.records == 0) {
    console.print("No records.\n");
    return kDone;
  }
  constexpr int64_t kBarWidth = 40;
  // The bar's character: GBK's full block, which the screen converts.
  std::string_view cell = io.blocks ? "\xA8\x80" : "#";
  // The fullest range sets the scale: its bar is kBarWidth cells long and the others are in
  // proportion.
  int64_t largest =
      *std::max_element(statistics.counts, statistics.counts + ScoreStatistics::kRanges);
  // Counts are padded to the width of the largest, so the bars start in one column: with a largest
  // count of 125, a count of 7 is printed with two spaces before it.
  int digits = static_cast<int>(std::to_string(largest).size());
  for (int i = 0; i < ScoreStatistics::kRanges; ++i) {
    int64_t count = statistics.counts[i];
    char line[64];
    // Two ints of 11 characters, a count of 20 and the 6 fixed characters make 48, so the line
    // fits its 64 bytes and n is the length really written.
    int n = std::snprintf(line, sizeof line, "%3d to %3d: %*lld", ScoreStatistics::lowest(i),
                          ScoreStatistics::highest(i), digits, static_cast<long long>(count));
    console.print(std::string_view(line, static_cast<size_t>(n)));
    // Rounded to the nearest cell; a range with any score shows at least one.
    int64_t cells =
        count == 0 ? 0 : std::max<int64_t>(1, (count * kBarWidth + largest / 2) / largest);
    if (cells > 0) console.print(" ");
    for (int64_t c = 0; c < cells; ++c) console.print(cell);
    console.print("\n");
  }
  char line[64];
  int n = std::snprintf(line, sizeof line, "Average: %.2f\n", statistics.average());
  console.print(std::string_view(line, static_cast<size_t>(n)));
  return kDone;
}

bool canConvert(const GbkUtf8& text, const CommandIo& io) {
  if (!text.ok()) complain(io, "this system cannot convert between GBK and UTF-8");
  return text.ok();
}

int exportCsv(const Call& call, const CommandIo& io) {
  const std::string& dataName = call.operands[0];
  const std::string& csvName = call.operands[1];
  GbkUtf8 text;
  // Tested before any file is opened, so a system without the conversion leaves an existing export
  // alone.
  if (!canConvert(text, io)) return kFailed;
  // Everything is read before anything is written: a file that fails half
  // way must not replace an earlier export.
  std::vector<Data> records;
  if (!forEachRecord(dataName, io, [&](const Data& record) { records.push_back(record); })) {
    return kFailed;
  }
  std::vector<std::string> badFields;
  // Generic, because it serves both an OutputSink and a FileWriter and needs only write from
  // either. Bad fields are gathered in badFields here and reported after the output is done.
  auto write = [&](auto& sink) {
    constexpr size_t kBlock = 1 << 16;
    // A file begins with UTF-8's byte-order mark, without which Excel reads
    // it in the system's ANSI code page; standard output is for scripts.
    std::string block(csvName == "-" ? "" : kUtf8ByteOrderMark);
    block += kRosterHeader;
    for (size_t i = 0; i < records.size(); ++i) {
      RosterRowText row = appendRosterRow(block, records[i], text);
      auto check = [&](bool exact, std::string_view field) {
        if (exact) return;
        badFields.push_back(quoted(dataName) + ": record " + std::to_string(i + 1) + ": the " +
                            std::string(field) +
                            " is not valid GBK; \"?\" written for its bad bytes");
      };
      check(row.numberExact, "number");
      check(row.nameExact, "name");
      // Tested after a whole row, so a block may pass 65536 bytes by part of a row but is not cut
      // inside one. It keeps the text in memory small however many records there are.
      if (block.size() >= kBlock) {
        sink.write(block);
        block.clear();
      }
    }
    // Sends what is left below a full block. With no records that is the header, so an empty data
    // file still gives a valid CSV.
    sink.write(block);
  };
  WriteResult result = WriteResult::Written;
  std::string kept;
  if (csvName == "-") {
    write(io.bytes);
  } else {
    result = writeExportFile(
        io.files, csvName, FileMode::Binary, [&](FileWriter& file) { write(file); }, &kept);
  }
  // Bad bytes are reported but do not make the command fail: the exit status below depends on the
  // write alone.
  for (const std::string& bad : badFields) complain(io, bad);
  // For "-" the result is still Written at this point. Output lost on the way shows up later, in
  // checkedStatus.
  return reportWrite(result, csvName, kept, io) ? kDone : kFailed;
}

int importCsv(const Call& call, const CommandIo& io) {
  const std::string& csvName = call.operands[0];
  const std::string& dataName = call.operands[1];
  GbkUtf8 text;
  if (!canConvert(text, io)) return kFailed;
  std::string csv;
  switch (readWholeFile(io.files, csvName, csv)) {
    case ReadResult::Read:
      break;
    case ReadResult::CannotOpen:
      complain(io, "cannot open " + quoted(csvName));
      return kFailed;
    case ReadResult::ReadFailed:
      complain(io, "cannot read " + quoted(csvName));
      return kFailed;
  }
  // The whole text is checked in memory before DATA is touched, so that every message can be shown
  // in one run and a bad file changes nothing.
  RosterImport roster = readRoster(csv, text);
  std::string shownCsv = shownName(csvName);
  for (const RosterMessage& message : roster.messages) {
    std::string_view kind = message.kind == RosterMessage::Kind::Warning ? "warning: "
                            : message.kind == RosterMessage::Kind::Note  ? "note: "
                                                                         : "";
    io.err.write(shownCsv + ":" + std::to_string(message.line) + ": " + std::string(kind) +
                 message.text + "\n");
  }
  // Only problems stop the import. Warnings and notes have been printed above and the records are
  // written all the same.
  if (roster.problems != 0) {
    size_t count = roster.problems;
    complain(io, std::to_string(count) + (count == 1 ? " problem" : " problems") + " in " +
                     quoted(csvName) + " (" + rosterForm(roster) + "); nothing written");
    return kFailed;
  }
  // The class file may be the user's only copy.
  if (!call.force && io.files.statName(dataName)) {
    complain(io, quoted(dataName) + " exists; use --force to replace it");
    return kFailed;
  }
  std::string kept;
  WriteResult result = writeExportFile(
      io.files, dataName, FileMode::Binary,
      [&](FileWriter& file) {
        unsigned char bytes[kRecordSize];
        for (const Data& record : roster.records) {
          encodeData(record, bytes);
          file.write(std::string_view(reinterpret_cast<const char*>(bytes), kRecordSize));
        }
      },
      &kept);
  if (!reportWrite(result, dataName, kept, io)) return kFailed;
  io.out.write(std::to_string(roster.records.size()) + " records written to " +
               shownName(dataName) + " (" + rosterForm(roster) + ")\n");
  return kDone;
}

// Declared ahead because the table needs its address, while its body looks commands up in that
// table.
int explain(const Call& call, const CommandIo& io);

// The usage lists the commands in this order, and a new row is enough for a command to be found,
// explained and run. The values after each help text are operandCount, takesForce and run.
const Command kCommands[] = {
    {"list", "DATA", "a data file", "show every record of a data file and their total",
     "Prints every record of the data file DATA as the dialog shows it, one line\n"
     "each (serial, student number, name, gender and score, separated by tabs),\n"
     "then \"Total: \" and their number.\n"
     "A file that is not a whole number of 28-byte records, or that begins like\n"
     "text (a CSV file, a text export), is read all the same, after a warning.\n",
     1, false, listRecords},
    {"stats", "DATA", "a data file", "count the scores in ten ranges, with the average",
     "Counts the scores of the records in DATA in the ranges of the Student List's\n"
     "statistics (1 to 10, 11 to 20, ... 91 to 100; a score below 1 counts in the\n"
     "first range and one above 100 in the last), each with a bar scaled to the\n"
     "largest count, then prints their average with two decimals.\n"
     "A file that is not a whole number of 28-byte records, or that begins like\n"
     "text (a CSV file, a text export), is read all the same, after a warning.\n",
     1, false, showStats},
    {"export", "DATA OUT.csv", "DATA and OUT.csv", "write the records as CSV for a spreadsheet",
     "Writes the records of the data file DATA to OUT.csv ('-' for standard output)\n"
     "as CSV in UTF-8 with CR LF line ends: the header serial,number,name,gender,score\n"
     "and one row per record, the gender as \xE7\x94\xB7 (male) or \xE5\xA5\xB3 (female).\n"
     "OUT.csv begins with a byte-order mark, which Excel needs to read UTF-8;\n"
     "standard output does not. A number or a name that begins with =, +, -, @, a\n"
     "tab or a CR is written with an apostrophe before it, so that a spreadsheet\n"
     "takes it for text, not a formula; import takes the apostrophe off again.\n"
     "An existing OUT.csv is replaced only once the new one is completely written.\n"
     "Bytes of a number or a name that are no GBK text are written as \"?\" and\n"
     "reported.\n",
     2, false, exportCsv},
    {"import", "[--force] IN.csv DATA", "IN.csv and DATA", "make a data file from CSV",
     "Makes the data file DATA from IN.csv, a class list as a spreadsheet saves it:\n"
     "CSV in UTF-8 (with or without a byte-order mark), in UTF-16 with one (Excel's\n"
     "\"Unicode Text\") or in GBK (plain \"CSV\" of Excel on Chinese Windows), its\n"
     "fields separated by commas, semicolons or tabs, as its first line has most.\n"
     "That line names the columns, in any order: number (\xE5\xAD\xA6\xE5\x8F\xB7), "
     "name (\xE5\xA7\x93\xE5\x90\x8D),\n"
     "gender (\xE6\x80\xA7\xE5\x88\xAB), score (\xE6\x88\x90\xE7\xBB\xA9 or "
     "\xE5\x88\x86\xE6\x95\xB0) and, if wanted, serial (\xE5\xBA\x8F\xE5\x8F\xB7; "
     "without it the\n"
     "records are numbered from 1); other columns are left out. The gender is \xE7\x94\xB7\n"
     "or \xE5\xA5\xB3, M or F, male or female, 1 or 0, in any case. A number takes at most "
     "10\n"
     "bytes in GBK and a name at most 9 (a Chinese character takes 2), and neither\n"
     "holds a control character (a line break, a tab); a score is an integer from 0\n"
     "to 100, as in the dialog.\n"
     "\n"
     "IN.csv may also be the text export of a sequential list (NAME.txt): lines of\n"
     "serial, number, name, gender and score separated by tabs, without a header.\n"
     "\n"
     "Every row is checked before anything is written. Each problem is one line\n"
     "\"IN.csv:LINE: what is wrong\" on standard error, and then nothing is written.\n"
     "A student number given twice is written, with a warning naming both lines.\n"
     "The last line says how many records were written and how IN.csv was read.\n"
     "\n"
     "  --force  replace DATA if it exists (without it, an existing DATA is kept)\n",
     2, true, importCsv},
    {"help", "[COMMAND]", "a command", "explain a command (also: mis COMMAND --help)",
     "Explains COMMAND; without one, shows the usage of mis.\n", 1, false, explain},
};

// Matches the exact name, case included, and gives nullptr for an unknown one. The pointer leads
// into the constant table, so nobody has to free it.
const Command* findCommand(std::string_view name) {
  for (const Command& command : kCommands) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

void printHelp(const Command& command, const CommandIo& io) {
  io.out.write("Usage: mis " + std::string(command.name) + " " + std::string(command.operands) +
               "\n" + std::string(command.help));
}

std::string tryHelp(const Command& command) {
  return " (try 'mis help " + std::string(command.name) + "')";
}

int explain(const Call& call, const CommandIo& io) {
  const std::string& name = call.operands[0];
  const Command* command = findCommand(name);
  if (command == nullptr) {
    complain(io, "unknown command " + quoted(name) + " (try 'mis --help')");
    return kUsageError;
  }
  printHelp(*command, io);
  return kDone;
}

}  // namespace

std::string shownName(std::string_view name) { return terminalText(name); }

bool isCommand(std::string_view name) { return findCommand(name) != nullptr; }

std::string commandSummary() {
  std::string text;
  for (const Command& command : kCommands) {
    std::string call = std::string(command.name) + " " + std::string(command.operands);
    // Pads the call to 30 characters so that the summaries line up, with at least two spaces
    // between. "import [--force] IN.csv DATA" has 28 and just fits; a longer call would push its
    // own summary to the right.
    call.resize(std::max<size_t>(call.size() + 2, 30), ' ');
    text += "  " + call + std::string(command.summary) + "\n";
  }
  return text;
}

int runCommand(std::span<const char* const> args, const CommandIo& io) {
  // args.front() must be a name isCommand accepts, as the pointer is not tested; runArguments
  // makes sure of that.
  const Command& command = *findCommand(args.front());
  Call call;
  bool options = true;
  for (std::string_view arg : args.subspan(1)) {
    if (options && arg == "--") {
      // After "--" every argument is an operand, which is how a file whose name begins with "-"
      // can be given. A second "--" is then an operand as well.
      options = false;
    } else if (options && (arg == "--help" || arg == "-h")) {
      // Answers at once, without waiting for missing operands, so "mis list --help" works. An
      // error in an earlier argument has already returned.
      printHelp(command, io);
      return kDone;
    } else if (options && command.takesForce && arg == "--force") {
      call.force = true;
    } else if (options && arg.size() > 1 && arg.front() == '-') {
      // A "-" alone is too short to come here and becomes an operand, as export needs for standard
      // output. --force lands here for a command that does not take it.
      complain(io, "unknown option " + quoted(arg) + " for " + std::string(command.name) +
                       tryHelp(command));
      return kUsageError;
    } else if (call.operands.size() == command.operandCount) {
      complain(io, "unexpected argument " + quoted(arg) + tryHelp(command));
      return kUsageError;
    } else {
      call.operands.emplace_back(arg);
    }
  }
  if (call.operands.size() < command.operandCount) {
    complain(io,
             std::string(command.name) + " needs " + std::string(command.needs) + tryHelp(command));
    return kUsageError;
  }
  // Covers whatever the command allocates, so running out of memory ends in a message and a status
  // instead of an exception leaving runCommand. The message is a constant and needs no memory to
  // build.
  try {
    return command.run(call, io);
  } catch (const std::bad_alloc&) {
    io.err.write(kNotEnoughMemory);
    return kFailed;
  }
}

}  // namespace mis
