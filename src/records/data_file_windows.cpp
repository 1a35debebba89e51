// Opening and reading a data file on Windows, in binary mode: the records are
// the same bytes on every system.
#include "records/data_file.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <optional>

#include "records/file_name_windows.h"

namespace mis {

void DataFileReader::close() {
  if (fd_ >= 0) _close(fd_);
  fd_ = -1;
}

int DataFileReader::openRegularFile(const std::string& name, int64_t& size) {
  std::optional<std::wstring> wide = typedFileName(name);
  if (!wide) return -1;
  int fd = _wopen(wide->c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) return -1;
  // A device (CON, NUL, COM1) cannot serve as a data file.
  struct _stat64 st;
  if (_fstat64(fd, &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG) {
    _close(fd);
    return -1;
  }
  size = st.st_size;
  return fd;
}

long DataFileReader::readSome(unsigned char* buffer, size_t size) {
  return _read(fd_, buffer, static_cast<unsigned>(std::min<size_t>(size, INT_MAX)));
}

}  // namespace mis
