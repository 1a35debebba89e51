// mis on Windows: the same program over the Windows console. Standard input
// and output are text, with CR LF line ends, and the console's code page
// decides how text is converted; what is no console passes bytes unchanged.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <optional>

#include "console/codepage.h"
#include "console/console.h"
#include "console/console_windows.h"
#include "console/terminal_windows.h"
#include "console/text_mode.h"
#include "dialogs/arguments.h"
#include "dialogs/program.h"
#include "records/file_system.h"
#include "stores/node_pool.h"

int main(int argc, char** argv) {
  if (argc > 1) {
    _setmode(1, _O_BINARY);
    _setmode(2, _O_BINARY);
    mis::FdOutput bytesOut(1), bytesErr(2);
    mis::TextModeOutput out(bytesOut), err(bytesErr);
    return mis::runArguments({argv + 1, static_cast<size_t>(argc - 1)}, out, err);
  }
  // The line ends are translated by TextModeInput and TextModeOutput, the
  // same way for a console, a pipe and a file.
  _setmode(0, _O_BINARY);
  _setmode(1, _O_BINARY);

  mis::WindowsTerminal terminal;
  mis::FdInput bytesIn(0);
  std::optional<mis::ConsoleLineInput> typed;
  std::optional<mis::GbkTextCodec> codec;
  if (terminal.interactive()) {
    unsigned codePage = GetConsoleCP();
    typed.emplace(terminal.inputHandle(), codePage);
    if (codePage != mis::kGbkCodePage) codec.emplace(codePage);
  }
  mis::TextModeInput in(typed ? static_cast<mis::InputSource&>(*typed) : bytesIn);

  mis::FdOutput bytesOut(1);
  mis::TextModeOutput lines(bytesOut);
  std::optional<mis::GbkOutput> converted;
  DWORD mode;
  unsigned outputCodePage = GetConsoleOutputCP();
  if (GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) &&
      outputCodePage != mis::kGbkCodePage) {
    converted.emplace(lines, outputCodePage);
  }
  mis::OutputSink& out = converted ? static_cast<mis::OutputSink&>(*converted) : lines;

  mis::NodePool nodes;
  return mis::runProgram(
      {in, out, terminal, nodes, mis::systemFileSystem(), codec ? &*codec : nullptr});
}
