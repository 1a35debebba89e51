/*
 * Decides what a command line with arguments asks for. runArguments answers the options and a bare
 * "help" itself, hands a known command to runCommand, and turns the rest into a usage error on
 * standard error. checkedStatus comes last, once output has been written, because only then can
 * out.lost() tell whether some of it failed to arrive.
 */
#include "dialogs/arguments.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "console/console.h"
#include "dialogs/build_commit.h"
#include "dialogs/commands.h"

namespace mis {

namespace {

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
  // EPIPE means the reader closed its end of the pipe, which needs no message, but the status
  // below still changes.
  if (lost != EPIPE) {
    // In pieces: nothing here may need memory.
    err.write("mis: cannot write standard output: ");
    err.write(std::strerror(lost));
    err.write("\n");
  }
  // Only success is turned into failure: a command that already ended with kUsageError keeps its
  // 2.
  return status == kDone ? kFailed : status;
}

int runArguments(std::span<const char* const> args, const CommandIo& io) {
  std::string_view first = args.front();
  bool option = first == "--help" || first == "-h" || first == "--version";
  // A bare "help" has to be caught before isCommand, because the command of that name demands an
  // operand and would complain.
  if ((option || first == "help") && args.size() == 1) {
    io.out.write(first == "--version" ? std::string(kVersion) : usage());
    return kDone;
  }
  if (isCommand(first)) return runCommand(args, io);
  // The options take no operand, and the dialog takes no arguments at all.
  if (option || first.starts_with('-')) {
    // An option without further arguments has returned above, so args[1] exists here. For
    // "--version x" the argument named is x, not the option.
    std::string_view bad = option ? std::string_view(args[1]) : first;
    io.err.write("mis: unexpected argument '" + shownName(bad) + "' (try 'mis --help')\n");
  } else {
    io.err.write("mis: unknown command '" + shownName(first) + "' (try 'mis --help')\n");
  }
  return kUsageError;
}

}  // namespace mis
