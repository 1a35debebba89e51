// Writing an export file without losing what the name held before, and
// without changing what the file is. A new file, and an existing regular file
// that the new one can stand in for (the same owner, group and permissions,
// no other name, no extended attributes or ACL), are written to a temporary
// file beside it, synced, then put in its place in one step. Other existing
// files are opened for writing the way creating them would be, so that the
// system's checks decide, and written in place: a file reached through a
// link, a file with other names or with extended attributes, a file whose
// owner the temporary cannot take, a file beside which no temporary can be
// made. A file written in place is locked against other exports, its earlier
// bytes are copied first and written back if the new ones do not all go in.
// A device or a FIFO is written directly.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace mis {

enum class WriteResult {
  Written,
  CannotCreate,  // nothing changed
  WriteFailed,   // the name holds what it held before
  Cut,           // written in place, failed, and so did writing the earlier bytes back
  NoMemory,      // nothing changed
};

// A text file's "\n" is the system's line end (CR LF on Windows); a binary
// file is written byte for byte.
enum class FileMode { Text, Binary };

// Collects an export's content and writes it in large blocks. Its memory is
// taken when it is made, before any file is touched.
class FileWriter {
 public:
  FileWriter(FileSystem& files, FileMode mode);
  void write(std::string_view bytes);
  // False once any write has failed.
  bool flush();

  void attach(FileHandle file) { file_ = file; }
  // The bytes the file took.
  uint64_t written() const { return written_; }

 private:
  void put(std::string_view bytes);

  FileSystem& files_;
  FileHandle file_ = kNoFile;
  std::string_view lineEnd_;       // empty: "\n" is written as it is
  std::unique_ptr<char[]> block_;  // not cleared: only what is put in is written
  size_t used_ = 0;
  uint64_t written_ = 0;
  bool ok_ = true;
};

// Writes `content` to the file `name`. After Cut, `keptCopy` (when given)
// names the file that holds the earlier bytes, or is empty when they could
// not be kept.
WriteResult writeExportFile(FileSystem& files, const std::string& name, FileMode mode,
                            const std::function<void(FileWriter&)>& content,
                            std::string* keptCopy = nullptr);

}  // namespace mis
