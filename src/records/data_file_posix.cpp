// Opening and reading a data file on POSIX.
#include "records/data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace mis {

void DataFileReader::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

int DataFileReader::openRegularFile(const std::string& name, int64_t& size) {
  // Without O_NONBLOCK, opening a FIFO that has no writer would wait here, before fstat could turn
  // it down.
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  size = st.st_size;
  return fd;
}

// May return fewer bytes than asked; 0 is the end of the file, -1 an error. A read interrupted by
// a signal is repeated.
long DataFileReader::readSome(unsigned char* buffer, size_t size) {
  for (;;) {
    ssize_t n = ::read(fd_, buffer, size);
    if (n >= 0 || errno != EINTR) return static_cast<long>(n);
  }
}

}  // namespace mis
