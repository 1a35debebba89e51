// mis on Windows: the same program over the Windows console. Standard input
// and output are text, with CR LF line ends, and the console's code page
// decides how text is converted; what is no console passes bytes unchanged.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/arguments.h"
#include "console/codepage.h"
#include "console/console.h"
#include "console/terminal_text.h"
#include "console/text_mode.h"
#include "dialogs/program.h"
#include "platform/console_windows.h"
#include "platform/file_name_windows.h"
#include "platform/file_system.h"
#include "platform/terminal_windows.h"
#include "platform/wide_windows.h"
#include "saving/rescue.h"
#include "stores/linked_store.h"
#include "stores/node_arena.h"

namespace {

// The commands: text lines end in CR LF, a CSV export's bytes pass as they
// are; on a console, record text is shown in its code page as in the dialog,
// and UTF-8 text (file names from the command line) too. The arguments come
// as UTF-16 and go on as UTF-8, so that a file name in any script reaches
// its file.
int runCommandLine(int argc, wchar_t** argv) {
  _setmode(1, _O_BINARY);
  _setmode(2, _O_BINARY);
  mis::FdOutput bytesOut(1), bytesErr(2);
  mis::TextModeOutput errLines(bytesErr);
  // Memory that runs out anywhere on the way is one line and status 1.
  auto noMemory = [&] {
    std::string_view line = mis::kNotEnoughMemory;
    bytesErr.write(line.substr(0, line.size() - 1));
    bytesErr.write("\r\n");
    return mis::kFailed;
  };
  // Room for the exception of an allocation that fails, and more.
  if (!mis::enoughMemoryToStart(size_t{256} << 10)) return noMemory();
  int status;
  try {
    std::vector<std::string> utf8;
    for (int i = 1; i < argc; ++i)
      utf8.push_back(mis::fromWide(CP_UTF8, argv[i], false).value_or(""));
    std::vector<const char*> args;
    for (const std::string& arg : utf8) args.push_back(arg.c_str());
    mis::takeFileNamesAsUtf8();
    mis::TextModeOutput lines(bytesOut);
    DWORD mode;
    bool outConsole = GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode);
    bool errConsole = GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode);
    unsigned codePage = GetConsoleOutputCP();
    std::optional<mis::GbkOutput> screen;
    std::optional<mis::Utf8ConsoleOutput> text, err;
    if (outConsole && codePage != mis::kGbkCharset) screen.emplace(lines, codePage);
    if (outConsole && codePage != CP_UTF8) text.emplace(lines, codePage);
    if (errConsole && codePage != CP_UTF8) err.emplace(errLines, codePage);
    auto sink = [](auto& converted, mis::OutputSink& plain) -> mis::OutputSink& {
      return converted ? static_cast<mis::OutputSink&>(*converted) : plain;
    };
    // A CSV export to "-" passes its bytes as they are, but not a data
    // file's control characters to a console.
    std::optional<mis::TerminalTextOutput> shown;
    if (outConsole) shown.emplace(bytesOut);
    status = mis::runArguments(
        args, {sink(screen, lines), sink(text, lines), sink(shown, bytesOut), sink(err, errLines),
               mis::systemFileSystem(), screen && codePage == CP_UTF8});
  } catch (const std::bad_alloc&) {
    status = noMemory();
  }
  bytesOut.close();
  try {
    return mis::checkedStatus(status, bytesOut, errLines);
  } catch (const std::bad_alloc&) {
    return mis::kFailed;
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc > 1) return runCommandLine(argc, argv);
  // The line ends are translated by TextModeInput and TextModeOutput, the
  // same way for a console, a pipe and a file.
  _setmode(0, _O_BINARY);
  _setmode(1, _O_BINARY);
  _setmode(2, _O_BINARY);
  mis::FdOutput bytesErr(2);
  mis::TextModeOutput err(bytesErr);
  if (!mis::enoughMemoryToStart()) {
    err.write(mis::kNoMemoryToStart);
    return 1;
  }
  try {
    mis::WindowsTerminal terminal;
    mis::FdInput bytesIn(0);
    std::optional<mis::ConsoleLineInput> typed;
    std::optional<mis::GbkTextCodec> codec;
    if (terminal.interactive()) {
      unsigned codePage = GetConsoleCP();
      typed.emplace(terminal.inputHandle(), codePage);
      if (codePage != mis::kGbkCharset) codec.emplace(codePage);
    }
    mis::TextModeInput in(typed ? static_cast<mis::InputSource&>(*typed) : bytesIn);

    mis::FdOutput bytesOut(1);
    mis::TextModeOutput lines(bytesOut);
    std::optional<mis::GbkOutput> converted;
    DWORD mode;
    unsigned outputCodePage = GetConsoleOutputCP();
    if (GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) &&
        outputCodePage != mis::kGbkCharset) {
      converted.emplace(lines, outputCodePage);
    }
    mis::OutputSink& out = converted ? static_cast<mis::OutputSink&>(*converted) : lines;

    mis::NodeArena nodes;
    return mis::runProgram({in, out, terminal, nodes, mis::systemFileSystem(),
                            codec ? &*codec : nullptr, &mis::systemRescue()});
  } catch (const std::bad_alloc&) {
    err.write(mis::kNoMemoryToStart);
    return 1;
  }
}
