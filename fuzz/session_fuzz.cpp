// A whole session of the program, in-process, from one fuzz input.
//
// The input is the data file's bytes, the separator "@@\n", then the bytes
// typed on standard input (without a separator everything is typed and the
// data file is empty). The files live in memory: the data file is named "d",
// so typing "d" loads it, and exports land beside it. Two optional lines may
// come first: "!N\n" (N decimal) makes the N-th node allocation of the linked
// store fail, as when memory runs out for a moment, and then "#N\n" makes the
// N-th operation on the files fail (an open, a read, a write, a commit...).
// Whatever is typed, the session must end by itself when its input ends, with
// every file closed and no temporary file left.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "dialogs/program.h"
#include "support/doubles.h"
#include "support/fake_file_system.h"

namespace {

constexpr std::string_view kSeparator = "@@\n";

// Takes "<mark>N\n" off the front of `input`: N, or 0 when there is none.
long takeNumberLine(std::string_view& input, char mark) {
  if (input.empty() || input[0] != mark) return 0;
  size_t end = input.find('\n');
  if (end == std::string_view::npos || end > 8) return 0;
  long n = 0;
  for (char c : input.substr(1, end - 1)) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  input.remove_prefix(end + 1);
  return n;
}

[[noreturn]] void fail(const char* why) {
  std::fprintf(stderr, "session_fuzz: %s\n", why);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  mis::test::TestNodes nodes = mis::test::TestNodes::failingOnly(takeNumberLine(input, '!'));
  long failingCall = takeNumberLine(input, '#');
  std::string_view file;
  std::string_view typed = input;
  if (size_t at = input.find(kSeparator); at != std::string_view::npos) {
    file = input.substr(0, at);
    typed = input.substr(at + kSeparator.size());
  }

  mis::test::FakeFileSystem files;
  files.put("d", std::string(file));
  files.failCall(failingCall);
  mis::test::StringInput in{std::string(typed), 13};
  mis::test::StringOutput out;
  mis::test::NoTerminal terminal;
  int status = mis::runProgram({in, out, terminal, nodes, files});
  if (status != 0 && status != 1) fail("the session ended with an unknown status");
  // Status 1 only when every typed byte was read: input ran out.
  if (status == 1 && in.consumed() != typed.size()) fail("status 1 before the input ended");
  if (files.openFiles() != 0) fail("a file was left open");
  if (files.temporaries() != 0) fail("a temporary file was left behind");
  if (std::getenv("MIS_FUZZ_SHOW") != nullptr) {
    std::fwrite(out.text.data(), 1, out.text.size(), stderr);
    std::fprintf(stderr, "\n[status %d]\n", status);
  }
  return 0;
}
