// A whole session of the program, in-process, from one fuzz input.
//
// The input is the data file's bytes, the separator "@@\n", then the bytes
// typed on standard input (without a separator everything is typed and the
// data file is empty). The data file is named "d" in a private folder that is
// the working directory, so typing "d" loads it; exports land in that folder
// too. Typed input holding a '/' is skipped, so no name can leave the folder.
// An input that starts with "!N\n" (N decimal) makes the N-th node
// allocation of the linked store fail, as when memory runs out for a moment.
// Whatever is typed, the session must end by itself when its input ends.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "dialogs/program.h"
#include "support/doubles.h"

namespace {

constexpr std::string_view kSeparator = "@@\n";

// The private folder and the folder libFuzzer was started in (its corpus and
// artifact paths may be relative to it).
int privateFolder = -1;
int startFolder = -1;

// Takes "!N\n" off the front of `input`: N, or 0 when there is none.
long takeFailingNode(std::string_view& input) {
  if (input.empty() || input[0] != '!') return 0;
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

// Every file a session left behind goes, so each input runs from the same start.
void clearFolder() {
  DIR* dir = opendir(".");
  if (dir == nullptr) std::abort();
  while (dirent* entry = readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
      unlink(entry->d_name);
    }
  }
  closedir(dir);
}

void writeDataFile(std::string_view bytes) {
  int fd = open("d", O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) std::abort();
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n <= 0) std::abort();
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A tmpfs folder when there is one: exports sync their files.
  const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  std::string folder = std::string(base) + "/mis-fuzz-XXXXXX";
  if (mkdtemp(folder.data()) == nullptr) std::abort();
  privateFolder = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  startFolder = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (privateFolder < 0 || startFolder < 0) std::abort();
  static std::string removeAtExit = folder;
  std::atexit([] {
    if (fchdir(privateFolder) == 0) clearFolder();
    if (fchdir(startFolder) == 0) rmdir(removeAtExit.c_str());
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  mis::test::TestNodes nodes = mis::test::TestNodes::failingOnly(takeFailingNode(input));
  std::string_view file;
  std::string_view typed = input;
  if (size_t at = input.find(kSeparator); at != std::string_view::npos) {
    file = input.substr(0, at);
    typed = input.substr(at + kSeparator.size());
  }
  if (typed.find('/') != std::string_view::npos) return -1;

  if (fchdir(privateFolder) != 0) std::abort();
  clearFolder();
  writeDataFile(file);
  mis::test::StringInput in{std::string(typed), 13};
  mis::test::StringOutput out;
  mis::test::NoTerminal terminal;
  int status = mis::runProgram({in, out, terminal, nodes});
  if (status != 0 && status != 1) fail("the session ended with an unknown status");
  // Status 1 only when every typed byte was read: input ran out.
  if (status == 1 && in.consumed() != typed.size()) fail("status 1 before the input ended");
  if (std::getenv("MIS_FUZZ_SHOW") != nullptr) {
    std::fwrite(out.text.data(), 1, out.text.size(), stderr);
    std::fprintf(stderr, "\n[status %d]\n", status);
  }
  if (fchdir(startFolder) != 0) std::abort();
  return 0;
}
