// A rescue's files on POSIX: plain system calls, each async-signal-safe.
#include "platform/rescue_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace mis {

// Everything is checked before the copy, so a refused name leaves `name` as it was. At most 4095
// characters pass, which leaves room for the zero; a zero inside `typed` is refused because system
// calls would stop there and act on a shorter name.
bool setSystemName(SystemName& name, const std::string& typed) {
  if (typed.empty() || typed.size() >= kSystemNameMax || typed.find('\0') != std::string::npos) {
    return false;
  }
  std::memcpy(name.text, typed.data(), typed.size());
  name.size = typed.size();
  name.text[name.size] = '\0';
  return true;
}

bool setHomeFolder(SystemName& name) {
  const char* home = std::getenv("HOME");
  // A relative HOME would change meaning with the working directory, so it counts as none. Passing
  // `home` on builds a std::string, which may allocate: not for use inside a signal handler.
  return home != nullptr && home[0] == '/' && setSystemName(name, home);
}

// "/home/a" gives 6, the length of "/home/"; a name without a slash gives 0.
size_t systemFolderLength(const SystemName& name) {
  for (size_t at = name.size; at > 0; --at) {
    if (name.text[at - 1] == '/') return at;
  }
  return 0;
}

SystemChar systemSeparator() { return '/'; }

namespace {

// A name's zero is always there (see SystemName).
const char* text(const SystemName& name) { return name.text; }

}  // namespace

Made createOwnerOnly(const SystemName& name, RescueFile& file) {
  // O_EXCL makes the check and the creation one step, and refuses a symbolic link at `name` too.
  int fd = ::open(text(name), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0600);
  if (fd < 0) return errno == EEXIST ? Made::Exists : Made::Failed;
  file = fd;
  return Made::Done;
}

bool writeRescueFile(RescueFile file, const char* bytes, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(static_cast<int>(file), bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    // A write may take only part of the bytes; the loop goes on with the rest.
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool syncRescueFile(RescueFile file) { return ::fsync(static_cast<int>(file)) == 0; }

bool closeRescueFile(RescueFile file) { return ::close(static_cast<int>(file)) == 0; }

// A second name, then the first one gone: rename would replace `to`.
Made renameWithoutReplacing(const SystemName& from, const SystemName& to) {
  // link fails when `to` exists, so `from` is only removed once the file has its new name.
  if (::link(text(from), text(to)) != 0) return errno == EEXIST ? Made::Exists : Made::Failed;
  ::unlink(text(from));
  return Made::Done;
}

void removeSystemName(const SystemName& name) { ::unlink(text(name)); }

void syncFolderOf(const SystemName& name) {
  size_t length = systemFolderLength(name);
  char folder[kSystemNameMax];
  // A bare file name lies in the working directory, so that is the folder to sync.
  if (length == 0) {
    folder[0] = '.';
    length = 1;
  } else {
    std::memcpy(folder, name.text, length);
  }
  folder[length] = '\0';
  int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

void writeStandardError(const char* bytes, size_t size) {
  writeRescueFile(STDERR_FILENO, bytes, size);
}

}  // namespace mis
