// The file system of a POSIX system: plain descriptors, and temporaries
// that have no name until they are given one where the system allows it
// (O_TMPFILE on Linux, named later through /proc).
#include "platform/file_system.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/xattr.h>
#endif

#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace mis {

namespace {

FileInfo infoOf(const struct stat& st) {
  FileInfo info;
  if (S_ISREG(st.st_mode)) {
    info.kind = FileKind::Regular;
  } else if (S_ISDIR(st.st_mode)) {
    info.kind = FileKind::Folder;
  } else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) {
    info.kind = FileKind::Device;
  } else if (S_ISFIFO(st.st_mode)) {
    info.kind = FileKind::Pipe;
  } else if (S_ISLNK(st.st_mode)) {
    info.kind = FileKind::Link;
  }
  info.size = static_cast<uint64_t>(st.st_size);
  info.links = static_cast<uint64_t>(st.st_nlink);
  info.device = static_cast<uint64_t>(st.st_dev);
  info.number = static_cast<uint64_t>(st.st_ino);
  return info;
}

// The name /proc keeps for the open file `fd`.
std::array<char, 32> procName(int fd) {
  std::array<char, 32> path;
  std::snprintf(path.data(), path.size(), "/proc/self/fd/%d", fd);
  return path;
}

#ifdef __linux__
// The names of the extended attributes of `fd`, each with its zero; empty
// where the file system keeps none, nullopt where they cannot be read.
std::optional<std::string> attributeNames(int fd) {
  ssize_t size = ::flistxattr(fd, nullptr, 0);
  if (size == 0 || (size < 0 && (errno == ENOTSUP || errno == ENOSYS))) return std::string();
  if (size < 0) return std::nullopt;
  std::string names(static_cast<size_t>(size), '\0');
  size = ::flistxattr(fd, names.data(), names.size());
  if (size < 0) return std::nullopt;
  names.resize(static_cast<size_t>(size));
  return names;
}

bool hasName(const std::string& names, const char* name) {
  for (size_t at = 0; at < names.size(); at += std::strlen(names.c_str() + at) + 1) {
    if (std::strcmp(names.c_str() + at, name) == 0) return true;
  }
  return false;
}
#endif

OpenError openError(int error) {
  switch (error) {
    case ENOENT:
      return OpenError::Missing;
    case EEXIST:
      return OpenError::Exists;
    case ENAMETOOLONG:
      return OpenError::NameTooLong;
    default:
      return OpenError::Refused;
  }
}

class PosixFileSystem : public FileSystem {
 public:
  explicit PosixFileSystem(bool unnamedTemporaries) : unnamedTemporaries_(unnamedTemporaries) {}

  FileHandle openToRead(const std::string& name) override {
    return ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  }

  Opened openToWrite(const std::string& name) override {
    // Whether the name leads to a file yet: a link may lead nowhere.
    struct stat st;
    bool missing = ::stat(name.c_str(), &st) != 0 && errno == ENOENT;
    // O_CREAT as creating would, so that protected FIFOs and regular files
    // in sticky folders are refused too; no O_TRUNC yet.
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return {kNoFile, openError(errno)};
    // A FIFO with a reader: writes wait for the reader as usual.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return {fd, OpenError::None, missing};
  }

  Opened createTemporary(const std::string& name, bool ownerOnly) override {
    if (name.size() >= PATH_MAX) return {kNoFile, OpenError::NameTooLong};
    struct stat st;
    if (::lstat(name.c_str(), &st) == 0) return {kNoFile, OpenError::Exists};
    if (errno == ENAMETOOLONG) return {kNoFile, OpenError::NameTooLong};
    const mode_t mode = ownerOnly ? 0600 : 0666;
    int fd = -1;
#ifdef O_TMPFILE
    // No name yet: only where it can be given one later, through /proc.
    if (unnamedTemporaries_) {
      std::string folder = name.substr(0, folderLength(name));
      fd = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
      if (fd >= 0 && ::stat(procName(fd).data(), &st) != 0) {
        ::close(fd);
        fd = -1;
      }
    }
#endif
    bool named = fd < 0;
    if (named) fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, mode);
    if (fd < 0) return {kNoFile, openError(errno)};
    return {fd, OpenError::None, false, named};
  }

  bool giveName(FileHandle file, const std::string& name) override {
    return ::linkat(AT_FDCWD, procName(static_cast<int>(file)).data(), AT_FDCWD, name.c_str(),
                    AT_SYMLINK_FOLLOW) == 0;
  }

  bool rename(const std::string& from, const std::string& to) override {
    return ::rename(from.c_str(), to.c_str()) == 0;
  }

  bool remove(const std::string& name) override { return ::unlink(name.c_str()) == 0; }

  bool syncFolder(const std::string& name) override {
    std::string folder = name.substr(0, folderLength(name));
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    // Some file systems cannot sync a folder, and say so: nothing more can be done there.
    bool ok = ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
    ::close(fd);
    return ok;
  }

  long read(FileHandle file, unsigned char* buffer, size_t size) override {
    for (;;) {
      ssize_t n = ::read(static_cast<int>(file), buffer, size);
      if (n < 0 && errno == EAGAIN) {
        // Opened without blocking (so that opening a FIFO cannot hang): a
        // pipe that has nothing yet is waited for.
        pollfd ready{static_cast<int>(file), POLLIN, 0};
        ::poll(&ready, 1, -1);
        continue;
      }
      if (n >= 0 || errno != EINTR) return static_cast<long>(n);
    }
  }

  long write(FileHandle file, std::string_view bytes) override {
    for (;;) {
      ssize_t n = ::write(static_cast<int>(file), bytes.data(), bytes.size());
      if (n >= 0 || errno != EINTR) return static_cast<long>(n);
    }
  }

  bool truncate(FileHandle file, uint64_t size) override {
    return ::ftruncate(static_cast<int>(file), static_cast<off_t>(size)) == 0;
  }

  bool sync(FileHandle file) override { return ::fsync(static_cast<int>(file)) == 0; }

  bool rewind(FileHandle file) override {
    return ::lseek(static_cast<int>(file), 0, SEEK_SET) == 0;
  }

  LockResult tryLock(FileHandle file) override {
    for (;;) {
      if (::flock(static_cast<int>(file), LOCK_EX | LOCK_NB) == 0) return LockResult::Locked;
      if (errno == EWOULDBLOCK) return LockResult::Busy;
      if (errno != EINTR) return LockResult::NoLocks;
    }
  }

  void unlock(FileHandle file) override { ::flock(static_cast<int>(file), LOCK_UN); }

  void pause(unsigned milliseconds) override { ::poll(nullptr, 0, static_cast<int>(milliseconds)); }

  bool close(FileHandle file) override { return ::close(static_cast<int>(file)) == 0; }

  std::optional<FileInfo> stat(FileHandle file) override {
    struct stat st;
    if (::fstat(static_cast<int>(file), &st) != 0) return std::nullopt;
    FileInfo info = infoOf(st);
#ifdef __linux__
    // An ACL is one of them (system.posix_acl_access).
    info.attributes = ::flistxattr(static_cast<int>(file), nullptr, 0) > 0;
#endif
    return info;
  }

  std::optional<FileInfo> statName(const std::string& name) override {
    struct stat st;
    if (::lstat(name.c_str(), &st) == 0) return infoOf(st);
    if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
    // Something is there that cannot be looked at: opening it decides.
    return FileInfo{};
  }

  std::optional<std::string> pathOf(FileHandle file) override {
#ifdef __linux__
    char link[32];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", static_cast<int>(file));
    char path[PATH_MAX];
    ssize_t n = ::readlink(link, path, sizeof path);
    if (n <= 0 || static_cast<size_t>(n) >= sizeof path || path[0] != '/') return std::nullopt;
    return std::string(path, static_cast<size_t>(n));
#else
    (void)file;
    return std::nullopt;
#endif
  }

  bool copyAttributes(FileHandle target, FileHandle temporary) override {
#ifdef __linux__
    int from = static_cast<int>(target), to = static_cast<int>(temporary);
    std::optional<std::string> names = attributeNames(from);
    // The temporary may have been given its folder's default ACL, which the
    // file it replaces never had: that would let others in.
    std::optional<std::string> inherited = attributeNames(to);
    if (!names || !inherited) return false;
    for (size_t at = 0; at < inherited->size(); at += std::strlen(inherited->c_str() + at) + 1) {
      const char* name = inherited->c_str() + at;
      if (!hasName(*names, name) && ::fremovexattr(to, name) != 0) return false;
    }
    std::string value;
    for (size_t at = 0; at < names->size(); at += std::strlen(names->c_str() + at) + 1) {
      const char* name = names->c_str() + at;
      ssize_t length = ::fgetxattr(from, name, nullptr, 0);
      if (length < 0) return false;
      value.resize(static_cast<size_t>(length));
      length = ::fgetxattr(from, name, value.data(), value.size());
      if (length < 0 || ::fsetxattr(to, name, value.data(), static_cast<size_t>(length), 0) != 0) {
        return false;
      }
    }
    return true;
#else
    (void)target;
    (void)temporary;
    return true;
#endif
  }

  std::string homeFolder() override {
    const char* home = std::getenv("HOME");
    return home != nullptr && home[0] == '/' ? home : "";
  }

  bool copyOwnership(FileHandle target, FileHandle temporary) override {
    struct stat want, got;
    int to = static_cast<int>(temporary);
    if (::fstat(static_cast<int>(target), &want) != 0) return false;
    // Owner first: a change of owner clears the set-id bits.
    if (::fchown(to, want.st_uid, want.st_gid) != 0) return false;
    if (::fchmod(to, want.st_mode & 07777) != 0) return false;
    // The system may drop a set-group-id bit quietly.
    return ::fstat(to, &got) == 0 && got.st_uid == want.st_uid && got.st_gid == want.st_gid &&
           (got.st_mode & 07777) == (want.st_mode & 07777);
  }

 private:
  bool unnamedTemporaries_;
};

}  // namespace

size_t folderLength(std::string_view name) {
  size_t slash = name.rfind('/');
  return slash == std::string_view::npos ? 0 : slash + 1;
}

long processId() { return static_cast<long>(::getpid()); }

FileSystem& systemFileSystem() {
  static PosixFileSystem files(true);
  return files;
}

FileSystem& namedTemporaryFileSystem() {
  static PosixFileSystem files(false);
  return files;
}

}  // namespace mis
