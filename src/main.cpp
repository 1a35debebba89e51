// mis: keeps a list of student records in a console dialog.
#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <new>
#include <string_view>

#include "commands/arguments.h"
#include "console/codepage.h"
#include "console/console.h"
#include "console/terminal_text.h"
#include "dialogs/program.h"
#include "platform/file_system.h"
#include "platform/streams.h"
#include "platform/terminal_posix.h"
#include "saving/rescue.h"
#include "stores/node_arena.h"

namespace {

// The commands. Memory that runs out anywhere on the way, in the set-up
// for the locale's character set too, is one line and status 1.
int runCommandLine(int argc, char** argv) {
  mis::FdOutput out(STDOUT_FILENO), err(STDERR_FILENO);
  // Room for the exception of an allocation that fails, and more.
  if (!mis::enoughMemoryToStart(size_t{256} << 10)) {
    err.write(mis::kNotEnoughMemory);
    return mis::kFailed;
  }
  int status;
  try {
    // list and stats show record text as the dialog does, in the locale's
    // set. Short of memory the locale cannot be loaded, and memory is short.
    if (std::setlocale(LC_CTYPE, "") == nullptr && !mis::memoryToSpare(mis::kLoadingMemory)) {
      throw std::bad_alloc();
    }
    const char* codeset = nl_langinfo(CODESET);
    mis::ConsoleCodepage codepage =
        mis::openConsoleCodepage(out, codeset, mis::isTerminal(STDOUT_FILENO));
    mis::OutputSink& screen =
        codepage.output ? static_cast<mis::OutputSink&>(*codepage.output) : out;
    bool blocks = codepage.output && std::string_view(codeset) == "UTF-8";
    // A CSV export to "-" passes its bytes as they are, but not a data
    // file's control characters to a terminal.
    mis::TerminalTextOutput shown(out);
    mis::OutputSink& bytes =
        mis::isTerminal(STDOUT_FILENO) ? static_cast<mis::OutputSink&>(shown) : out;
    status = mis::runArguments(
        {argv + 1, static_cast<size_t>(argc - 1)},
        {screen, out, bytes, err, mis::systemFileSystem(), blocks, codepage.foreign});
  } catch (const std::bad_alloc&) {
    err.write(mis::kNotEnoughMemory);
    status = mis::kFailed;
  }
  out.close();
  return mis::checkedStatus(status, out, err);
}

}  // namespace

int main(int argc, char** argv) {
  mis::prepareStandardStreams();
  if (argc > 1) return runCommandLine(argc, argv);
  mis::FdOutput err(STDERR_FILENO);
  if (!mis::enoughMemoryToStart()) {
    err.write(mis::kNoMemoryToStart);
    return 1;
  }
  // The dialog goes on when nobody reads its output any more, instead of
  // dying of SIGPIPE, maybe with the terminal's echo off.
  mis::keepWritingToClosedPipes();
  // The terminal's character set, for the console's code page and for the
  // key pause, which reads a key that sends a multibyte character whole.
  // Short of memory the locale cannot be loaded, and memory is short.
  if (std::setlocale(LC_CTYPE, "") == nullptr && !mis::memoryToSpare(mis::kLoadingMemory)) {
    err.write(mis::kNoMemoryToStart);
    return 1;
  }
  try {
    mis::FdInput in(STDIN_FILENO);
    mis::FdOutput terminalOut(STDOUT_FILENO);
    mis::ConsoleCodepage codepage =
        mis::openConsoleCodepage(terminalOut, nl_langinfo(CODESET), mis::isTerminal(STDOUT_FILENO));
    mis::OutputSink& out =
        codepage.output ? static_cast<mis::OutputSink&>(*codepage.output) : terminalOut;
    mis::PosixTerminal terminal(STDIN_FILENO);
    mis::NodeArena nodes;
    // The session itself reports memory that runs out (runProgram).
    return mis::runProgram({in, out, terminal, nodes, mis::systemFileSystem(), codepage.codec.get(),
                            &mis::systemRescue(), codepage.foreign});
  } catch (const std::bad_alloc&) {
    err.write(mis::kNoMemoryToStart);
    return 1;
  }
}
