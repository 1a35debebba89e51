// Replacing an export file on POSIX: mkstemp beside the target, fsync, then
// rename over it, keeping the target's permissions.
#include "records/export_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace mis {

long FileWriter::writeSome(std::string_view bytes) {
  for (;;) {
    ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n >= 0 || errno != EINTR) return static_cast<long>(n);
  }
}

namespace {

WriteResult writeDirectly(const std::string& name,
                          const std::function<void(FileWriter&)>& content) {
  int fd = ::open(name.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return WriteResult::CannotCreate;
  FileWriter writer(fd);
  content(writer);
  bool ok = writer.flush();
  ok = ::close(fd) == 0 && ok;
  return ok ? WriteResult::Written : WriteResult::WriteFailed;
}

mode_t newFileMode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

// Text and binary files are the same here: a line ends with a line feed.
WriteResult writeExportFile(const std::string& name, FileMode,
                            const std::function<void(FileWriter&)>& content) {
  if (name.empty() || name.find('\0') != std::string::npos) return WriteResult::CannotCreate;
  struct stat st;
  bool exists = ::stat(name.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) return writeDirectly(name, content);

  // Replace what the name points at, so that a link stays a link.
  std::string target = name;
  if (exists) {
    char real[PATH_MAX];
    if (::realpath(name.c_str(), real) != nullptr) target = real;
  }
  std::string temporary = target + ".XXXXXX";
  int fd = ::mkstemp(temporary.data());
  if (fd < 0) return WriteResult::CannotCreate;
  ::fchmod(fd, exists ? (st.st_mode & 07777) : newFileMode());

  FileWriter writer(fd);
  content(writer);
  bool ok = writer.flush();
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(temporary.c_str());
    return WriteResult::WriteFailed;
  }
  return WriteResult::Written;
}

}  // namespace mis
