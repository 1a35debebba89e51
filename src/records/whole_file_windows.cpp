// Reading a whole file on Windows, by its UTF-16 name, in binary mode.
#include "records/whole_file.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <optional>

#include "records/file_name_windows.h"

namespace mis {

ReadResult readWholeFile(const std::string& name, std::string& bytes) {
  bytes.clear();
  if (name.empty() || name.find('\0') != std::string::npos) return ReadResult::CannotOpen;
  std::optional<std::wstring> wide = typedFileName(name);
  if (!wide) return ReadResult::CannotOpen;
  // Without _O_BINARY the runtime would turn CR LF into LF and take a Ctrl+Z byte as the end. A
  // folder cannot be opened this way, so no check for one follows.
  int fd = _wopen(wide->c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) return ReadResult::CannotOpen;
  char block[1 << 16];
  for (;;) {
    int n = _read(fd, block, sizeof block);
    if (n < 0) {
      _close(fd);
      return ReadResult::ReadFailed;
    }
    // A pipe may give fewer bytes than asked for, so only 0 means the end.
    if (n == 0) break;
    bytes.append(block, static_cast<size_t>(n));
  }
  _close(fd);
  return ReadResult::Read;
}

bool nameTaken(const std::string& name) {
  std::optional<std::wstring> wide = typedFileName(name);
  // Folders have attributes too, so their names count as taken.
  return wide && GetFileAttributesW(wide->c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace mis
