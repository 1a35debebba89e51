// Running the real `mis` binary through pipes, and temporary folders.
#pragma once

#include <string>
#include <string_view>
#include <vector>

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

// Runs build/mis the same way.
ProcessResult runMis(std::string_view input, const ProcessOptions& options = {});

// A fresh folder, removed with everything in it at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, std::string_view bytes);

}  // namespace mis::test
