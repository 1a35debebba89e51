/*
 * Turns the words after the program name into either a piece of help text or a call of one
 * command, and yields the exit status. runArguments answers the bare options itself and passes a
 * name found in kCommands to runCommand, which checks the rest of the line against that table row,
 * fills a Call and invokes the row's function. The same rows feed the usage text and the help
 * pages, so parsing and documentation draw on one source. checkedStatus stands apart from this
 * path: it takes a finished status and corrects it when standard output lost data.
 */
#include "commands/arguments.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "commands/build_commit.h"
#include "commands/command.h"
#include "console/console.h"
#include "console/terminal_text.h"

namespace mis {

namespace {

// One row drives both parsing and help: runCommand reads operandCount, takesForce and takesSheet
// to decide what it accepts, while the texts go into usage, help pages and error messages. The
// texts are views, so they must refer to storage that outlives the table, as string literals do.
struct Command {
  std::string_view name;
  std::string_view operands;  // as the usage shows them
  std::string_view needs;     // the operands in words, for a call without them
  std::string_view summary;
  std::string_view help;  // what `mis help NAME` adds to the usage line
  // An exact count, not a minimum: one operand more is refused as unexpected, one fewer as
  // missing.
  size_t operandCount;
  // Where this is false, --force is refused like an unknown option.
  bool takesForce;
  // Called only once exactly operandCount operands are collected, so it may index call.operands up
  // to that count unchecked. What it returns becomes the exit status.
  int (*run)(const Call& call, const CommandIo& io);
  bool takesSheet = false;  // --sheet NAME
};

// Declared ahead because the two need each other: the help row of kCommands points to explain, and
// explain searches kCommands.
int explain(const Call& call, const CommandIo& io);

// Rows are filled by position, so a new field belongs at the end with a default, as takesSheet
// has; only import sets it. The usage lists the commands in this order, and the first row with a
// matching name wins. In the help texts a \x escape also swallows hex digits that follow it, so a
// digit or a letter from a to f needs a new literal after one.
const Command kCommands[] = {
    {"list", "DATA", "a data file", "show every record of a data file and their total",
     "Prints every record of the data file DATA as the dialog shows it, one line\n"
     "each (serial, student number, name, gender and score, separated by tabs),\n"
     "then \"Total: \" and their number.\n"
     "A file that is not a whole number of 28-byte records, or that begins like a\n"
     "workbook or like text (a CSV file, a text export), is read all the same,\n"
     "after a warning.\n",
     1, false, listRecords},
    {"stats", "DATA", "a data file", "count the scores in ten ranges, with the average",
     "Counts the scores of the records in DATA in the ranges of the Student List's\n"
     "statistics (1 to 10, 11 to 20, ... 91 to 100; a score below 1 counts in the\n"
     "first range and one above 100 in the last), each with a bar scaled to the\n"
     "largest count, then prints their average with two decimals.\n"
     "A file that is not a whole number of 28-byte records, or that begins like a\n"
     "workbook or like text (a CSV file, a text export), is read all the same,\n"
     "after a warning.\n",
     1, false, showStats},
    {"export", "[--force] DATA OUT", "DATA and OUT",
     "write the records as a workbook (.xlsx) or CSV",
     "Writes the records of the data file DATA for a spreadsheet: an .xlsx workbook\n"
     "when OUT ends in .xlsx, else CSV ('-' for CSV on standard output).\n"
     "\n"
     "The workbook's sheet Records has the header serial, number, name, gender,\n"
     "score in bold, always in view, and one row per record: serials and scores as\n"
     "numbers, student numbers and names as text (leading zeros kept, never a\n"
     "formula), the gender as \xE7\x94\xB7 (male) or \xE5\xA5\xB3 (female). Its sheet Statistics "
     "counts\n"
     "the scores in the ranges of 'mis stats', with the total, the average and a\n"
     "column chart. Excel and LibreOffice open it as it is; 'mis import' reads the\n"
     "records back.\n"
     "\n"
     "CSV is UTF-8 with CR LF line ends: the header serial,number,name,gender,score\n"
     "and one row per record. A file begins with a byte-order mark, which Excel\n"
     "needs to read UTF-8; standard output does not. A number or a name that a\n"
     "spreadsheet would compute (one that begins with =, a tab or a CR, or with +,\n"
     "- or @ before a number, a reference or an expression) is written with an\n"
     "apostrophe before it, so that it stays text; import takes the apostrophe off\n"
     "again. A sign before a plain word, as in -Ann or @Lee, is written as it is.\n"
     "\n"
     "Bytes of a number or a name that are no GBK text are written as \"?\" and\n"
     "reported.\n"
     "\n"
     "  --force  replace OUT if it exists (without it, an existing OUT is kept);\n"
     "           it is replaced only once the new one is completely written\n",
     2, true, exportRecords},
    {"import", "[--force] [--sheet NAME] IN DATA", "IN and DATA",
     "make a data file from a workbook or CSV",
     "Makes the data file DATA from IN, a class list as a spreadsheet keeps it: a\n"
     "workbook (.xlsx of Excel, .ods of LibreOffice, known by its content whatever\n"
     "its name), or CSV in UTF-8 (with or without a byte-order mark), in UTF-16\n"
     "with one (Excel's \"Unicode Text\") or in GBK (plain \"CSV\" of Excel on\n"
     "Chinese Windows), its fields separated by commas, semicolons or tabs. Of a\n"
     "workbook the first worksheet is read, or the one --sheet names. An old .xls\n"
     "or a workbook with a password is refused with how to save it.\n"
     "The first row that names the columns is the header; rows above it (a title)\n"
     "are left out. The columns, in any order: number (\xE5\xAD\xA6\xE5\x8F\xB7, Student ID),\n"
     "name (\xE5\xA7\x93\xE5\x90\x8D), gender (\xE6\x80\xA7\xE5\x88\xAB), score "
     "(\xE6\x88\x90\xE7\xBB\xA9 or \xE5\x88\x86\xE6\x95\xB0) and, if wanted, serial\n"
     "(\xE5\xBA\x8F\xE5\x8F\xB7; without it the records are numbered from 1), in English in\n"
     "any case or in simplified or traditional Chinese; other columns are left out.\n"
     "The gender is \xE7\x94\xB7 or \xE5\xA5\xB3 (\xE7\x94\xB7\xE7\x94\x9F, "
     "\xE5\xA5\xB3\xE7\x94\x9F), M or F, male or female, 1 or 0, in any case. A number\n"
     "takes at most 10 bytes in GBK and a name at most 9 (a Chinese character\n"
     "takes 2), and neither holds a control character (a line break, a tab); a\n"
     "score is a whole number from 0 to 100, as in the dialog (round a score with\n"
     "decimals in the sheet). Spaces around a cell are left out.\n"
     "\n"
     "IN may also be the text export of a sequential list (NAME.txt): lines of\n"
     "serial, number, name, gender and score separated by tabs, without a header.\n"
     "\n"
     "Every row is checked before anything is written. Each problem is one line\n"
     "\"IN:ROW: what is wrong\" on standard error (\"IN, sheet 'NAME', row ROW:\" for\n"
     "a workbook), the row as the spreadsheet counts it, and then nothing is written.\n"
     "A CSV file whose text seems to be in another encoding (Windows-1252, Mac\n"
     "Roman) is refused: save it as CSV UTF-8.\n"
     "A student number given twice is written, with a warning naming both rows.\n"
     "The last line says how many records were written and how IN was read.\n"
     "\n"
     "  --force       replace DATA if it exists (without it, an existing DATA is kept)\n"
     "  --sheet NAME  read the worksheet NAME of a workbook (its case aside)\n",
     2, true, importRoster, true},
    {"help", "[COMMAND]", "a command", "explain a command (also: mis COMMAND --help)",
     "Explains COMMAND; without one, shows the usage of mis.\n", 1, false, explain},
};

// Matches the whole name with its case, so "List" or "lis" finds nothing and gives null. The
// pointer leads into the static table and stays valid.
const Command* findCommand(std::string_view name) {
  for (const Command& command : kCommands) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

// Goes to standard output, since the help was asked for. For list it starts "Usage: mis list
// DATA", and the row's help text follows on the next line.
void printHelp(const Command& command, const CommandIo& io) {
  io.out.write("Usage: mis " + std::string(command.name) + " " + std::string(command.operands) +
               "\n" + std::string(command.help));
}

std::string tryHelp(const Command& command) {
  return " (try 'mis help " + std::string(command.name) + "')";
}

// Runs as an ordinary command, so runCommand has already made sure that operands[0] exists. A bare
// "mis help" does not get here, because runArguments answers it with the usage.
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

// The commands' lines of the usage text: name, operands and what it does.
std::string commandSummary() {
  std::string text;
  for (const Command& command : kCommands) {
    std::string call = std::string(command.name) + " " + std::string(command.operands);
    // Pads to a column of 30 but keeps at least two spaces: "list DATA" (9 characters) grows to
    // 30, while import's 39 characters become 41 and its summary simply starts further right.
    call.resize(std::max<size_t>(call.size() + 2, 30), ' ');
    text += "  " + call + std::string(command.summary) + "\n";
  }
  return text;
}

// The first of args must name a row of kCommands, because the lookup is dereferenced unchecked;
// runArguments tests that before it calls. Arguments are handled from left to right, and the first
// mistake ends the run before the command has started.
int runCommand(std::span<const char* const> args, const CommandIo& io) {
  const Command& command = *findCommand(args.front());
  Call call;
  // Cleared by "--", after which everything is an operand: "mis list -- -x" reads the file "-x",
  // and a second "--" would be a file name too.
  bool options = true;
  for (size_t next = 1; next < args.size(); ++next) {
    std::string_view arg = args[next];
    if (options && arg == "--") {
      options = false;
    } else if (options && (arg == "--help" || arg == "-h")) {
      // Returns at once, ahead of the operand count below, so "mis list --help" works without a
      // file. A mistake further left is still reported first.
      printHelp(command, io);
      return kDone;
    } else if (options && command.takesForce && arg == "--force") {
      call.force = true;
    } else if (options && command.takesSheet && (arg == "--sheet" || arg.starts_with("--sheet="))) {
      if (arg == "--sheet") {
        // The next argument is taken as the name whatever it looks like, so "--sheet --force" asks
        // for a worksheet called "--force". The increment also keeps the loop from reading the
        // name again as an operand. If --sheet is repeated, the last one counts.
        if (++next == args.size()) {
          complain(io, "--sheet needs the name of a worksheet" + tryHelp(command));
          return kUsageError;
        }
        call.sheet = args[next];
      } else {
        call.sheet = arg.substr(std::string_view("--sheet=").size());
      }
    } else if (options && arg.size() > 1 && arg.front() == '-') {
      // A lone "-" is too short for this branch and passes as an operand, which export needs for
      // CSV on standard output. Also caught here are --force and --sheet for commands that do not
      // take them.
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
  // Covers the command's own work only; running out of memory while the arguments are parsed is
  // not caught here.
  try {
    return command.run(call, io);
  } catch (const std::bad_alloc&) {
    // Written directly, not through complain, which builds a new string and could run out of
    // memory again.
    io.err.write(kNotEnoughMemory);
    return kFailed;
  }
}

// Only the command lines come from the table; the options and the exit statuses are spelled out
// here and must be kept in step with the code by hand.
std::string usage() {
  return "Usage: mis\n"
         "       mis COMMAND ARGUMENTS...\n"
         "       mis --help | --version\n"
         "Keeps a list of student records in a console dialog.\n"
         "\n"
         "Started without arguments, mis asks for everything on standard input: the\n"
         "list structure, the data file to load and a password. It can be driven\n"
         "from a script through a pipe.\n"
         "\n"
         "Commands, for scripts and spreadsheets:\n" +
         commandSummary() +
         "\n"
         "  -h, --help     show this text and exit\n"
         "      --version  show the name and version and exit\n"
         "\n"
         "Exit status: 0 after \"4-Exit\" or a command done; 1 when the dialog's input\n"
         "ends, a file cannot be read or written, a CSV file has errors, or standard\n"
         "output cannot take all of a command's output; 2 for bad usage. The manual\n"
         "page mis(1) describes the menus, the commands and the data file.\n";
}

// "mis 1.0.0 (f22cab6)" from a git checkout, "mis 1.0.0" from a source tarball.
constexpr std::string_view kVersion =
    sizeof(MIS_COMMIT) > 1 ? "mis " MIS_VERSION " (" MIS_COMMIT ")\n" : "mis " MIS_VERSION "\n";

}  // namespace

int checkedStatus(int status, const OutputSink& out, OutputSink& err) {
  int lost = out.lost();
  if (lost == 0) return status;
  // A reader that went away gets no message, but the status below still changes.
  if (lost != EPIPE) {
    // In pieces: nothing here may need memory.
    err.write("mis: cannot write standard output: ");
    err.write(std::strerror(lost));
    err.write("\n");
  }
  // Only success is turned into failure; a status that already reports a problem, such as
  // kUsageError, is kept.
  return status == kDone ? kFailed : status;
}

int runArguments(std::span<const char* const> args, const CommandIo& io) {
  std::string_view first = args.front();
  bool option = first == "--help" || first == "-h" || first == "--version";
  // With a further argument these words fall through: "help list" runs as a command, while
  // "--version x" is refused below.
  if ((option || first == "help") && args.size() == 1) {
    io.out.write(first == "--version" ? std::string(kVersion) : usage());
    return kDone;
  }
  if (findCommand(first) != nullptr) return runCommand(args, io);
  // The options take no operand, and the dialog takes no arguments at all.
  if (option || first.starts_with('-')) {
    // An option that gets this far has at least one argument after it, since the lone case
    // returned above, so args[1] exists. "mis --version x" therefore blames "x", and "mis -q"
    // blames "-q" itself.
    std::string_view bad = option ? std::string_view(args[1]) : first;
    io.err.write("mis: unexpected argument '" + shownText(bad) + "' (try 'mis --help')\n");
  } else {
    io.err.write("mis: unknown command '" + shownText(first) + "' (try 'mis --help')\n");
  }
  return kUsageError;
}

}  // namespace mis
