// Running the real `mis` binary through pipes (POSIX only), and temporary
// folders.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/files.h"

namespace mis::test {

struct ProcessResult {
  std::string out;
  std::string err;
  int exitCode = -1;  // -1 when the process did not exit normally
  int signal = 0;     // the signal that ended it, if one did
};

struct ProcessOptions {
  std::vector<std::string> args;
  std::string cwd;
  std::vector<std::string> env = {"LC_ALL=C"};
  int timeoutSeconds = 30;
};

// Runs `program` with `input` on its standard input (then closed).
ProcessResult runProcess(const std::string& program, std::string_view input,
                         const ProcessOptions& options = {});

// The program that the end-to-end tests run: build/mis, unless MIS_PROGRAM
// names another build of it, then started through MIS_LAUNCHER when that is
// set (wine for mis.exe). MIS_LINE_END=crlf says the program's text lines end
// in CR LF, as on Windows.
struct ProgramUnderTest {
  std::vector<std::string> command;  // launcher (if any) and program
  bool crlf = false;
  bool launched() const { return command.size() > 1; }
};
const ProgramUnderTest& programUnderTest();

// Runs the program under test the same way. For a CR LF program the input is
// sent with CR LF line ends, every line of its output must end in CR LF, and
// the result shows them as plain line feeds, so one transcript serves both.
ProcessResult runMis(std::string_view input, const ProcessOptions& options = {});

// Runs build/mis, whatever the program under test is.
ProcessResult runNativeMis(std::string_view input, const ProcessOptions& options = {});

}  // namespace mis::test
