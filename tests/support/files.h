// Temporary folders and whole-file reads and writes for tests, on any system.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mis::test {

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

// `text` with every line feed as CR LF, as Windows text mode writes it, and
// back.
std::string withCrLf(std::string_view text);
std::string withoutCrLf(std::string_view text);
// What a text file written by this build holds for `text`.
inline std::string textFile(std::string_view text) {
#ifdef _WIN32
  return withCrLf(text);
#else
  return std::string(text);
#endif
}
void writeFile(const std::string& path, std::string_view bytes);
// The names in `folder`, sorted (to see that no temporary file stays).
std::vector<std::string> namesIn(const std::string& folder);

}  // namespace mis::test
