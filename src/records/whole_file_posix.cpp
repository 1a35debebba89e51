// Reading a whole file on POSIX.
#include "records/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace mis {

ReadResult readWholeFile(const std::string& name, std::string& bytes) {
  bytes.clear();
  // open() takes a C string, so a name with a zero byte inside would open a file with a shorter
  // name.
  if (name.empty() || name.find('\0') != std::string::npos) return ReadResult::CannotOpen;
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return ReadResult::CannotOpen;
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return ReadResult::CannotOpen;
  }
  char block[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd, block, sizeof block);
    // A signal can interrupt a read before it has any data; that is no failure, so the read is
    // tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return ReadResult::ReadFailed;
    }
    if (n == 0) break;
    bytes.append(block, static_cast<size_t>(n));
  }
  ::close(fd);
  return ReadResult::Read;
}

bool nameTaken(const std::string& name) {
  struct stat st;
  // lstat() does not follow links, so a symbolic link without a target still counts as taken.
  return ::lstat(name.c_str(), &st) == 0;
}

}  // namespace mis
