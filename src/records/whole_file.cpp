/*
 * Reads a file through the given FileSystem into a string, block by block until a read gives 0
 * bytes, so its size need not be known first. Once opened, the file is closed on every return.
 */
#include "records/whole_file.h"

#include <optional>

namespace mis {

ReadResult readWholeFile(FileSystem& files, const std::string& name, std::string& bytes) {
  bytes.clear();
  if (name.empty() || name.find('\0') != std::string::npos) return ReadResult::CannotOpen;
  FileHandle file = files.openToRead(name);
  if (file == kNoFile) return ReadResult::CannotOpen;
  std::optional<FileInfo> info = files.stat(file);
  if (!info || info->kind == FileKind::Folder) {
    files.close(file);
    return ReadResult::CannotOpen;
  }
  unsigned char block[1 << 16];
  for (;;) {
    long n = files.read(file, block, sizeof block);
    if (n < 0) {
      files.close(file);
      // The blocks read before the failure stay in the string.
      return ReadResult::ReadFailed;
    }
    if (n == 0) break;
    bytes.append(reinterpret_cast<const char*>(block), static_cast<size_t>(n));
  }
  files.close(file);
  return ReadResult::Read;
}

}  // namespace mis
