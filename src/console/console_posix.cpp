// Standard input and output on POSIX: plain read and write on the file
// descriptors, retried when a signal interrupts them.
#include "console/console.h"

#include <unistd.h>

#include <cerrno>

namespace mis {

long FdInput::read(char* buffer, size_t size) {
  for (;;) {
    ssize_t n = ::read(fd_, buffer, size);
    if (n >= 0) return static_cast<long>(n);
    if (errno != EINTR) return -1;
  }
}

void FdOutput::write(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // nobody is reading our output any more; the dialog goes on
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace mis
