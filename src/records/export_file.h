// Writing an export file without ever losing the earlier one: an existing
// regular file is replaced only once the new content is completely written
// (a temporary file beside it, synced, then renamed over it). A name that is
// no regular file (a device, a pipe) is written directly.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace mis {

enum class WriteResult { Written, CannotCreate, WriteFailed };

// A text file's "\n" is the system's line end (CR LF on Windows); a binary
// file is written byte for byte.
enum class FileMode { Text, Binary };

// Collects an export's content and writes it in large blocks.
class FileWriter {
 public:
  explicit FileWriter(int fd) : fd_(fd) { buffer_.reserve(kBlock); }
  void write(std::string_view bytes) {
    buffer_.append(bytes);
    if (buffer_.size() >= kBlock) flush();
  }
  // False once any write has failed.
  bool flush();

 private:
  // One write of the system: the bytes written, or -1 on an error.
  long writeSome(std::string_view bytes);

  static constexpr size_t kBlock = 1 << 17;
  int fd_;
  std::string buffer_;
  bool ok_ = true;
};

WriteResult writeExportFile(const std::string& name, FileMode mode,
                            const std::function<void(FileWriter&)>& content);

}  // namespace mis
