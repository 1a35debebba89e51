// The file system of a POSIX system: plain descriptors, and the one live
// temporary on a list that a handler for SIGINT, SIGTERM and SIGHUP empties
// before the program dies of the signal.
#include "records/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <memory>

namespace mis {

namespace {

// Read by the signal handler, which may only use async-signal-safe calls.
char gTemporary[PATH_MAX];
volatile sig_atomic_t gLive = 0;

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction gPrevious[NSIG];

void onSignal(int sig) {
  int savedErrno = errno;
  if (gLive) {
    unlink(gTemporary);
    gLive = 0;
  }
  // Then what was there before, once this handler returns: another
  // handler (the terminal's) or the default action.
  sigaction(sig, &gPrevious[sig], nullptr);
  raise(sig);
  errno = savedErrno;
}

// Keeps the three signals away while the list and the files change together.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : kSignals) sigaddset(&set, sig);
    sigprocmask(SIG_BLOCK, &set, &old_);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &old_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t old_;
};

void enlist(const std::string& name) {
  std::memcpy(gTemporary, name.c_str(), name.size() + 1);
  gLive = 1;
  struct sigaction ours {};
  ours.sa_handler = onSignal;
  sigemptyset(&ours.sa_mask);
  for (int sig : kSignals) {
    sigaction(sig, nullptr, &gPrevious[sig]);
    // A signal the user chose to ignore (nohup) stays ignored.
    if (gPrevious[sig].sa_handler != SIG_IGN) sigaction(sig, &ours, nullptr);
  }
}

void delist(const std::string& name) {
  if (!gLive || name != gTemporary) return;
  gLive = 0;
  for (int sig : kSignals) sigaction(sig, &gPrevious[sig], nullptr);
}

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
  FileHandle openToRead(const std::string& name) override {
    return ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  }

  Opened openToWrite(const std::string& name) override {
    // O_CREAT as creating would, so that protected FIFOs and regular files
    // in sticky folders are refused too; no O_TRUNC yet.
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return {kNoFile, openError(errno)};
    // A FIFO with a reader: writes wait for the reader as usual.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return {fd, OpenError::None};
  }

  Opened createTemporary(const std::string& name) override {
    if (name.size() >= sizeof gTemporary) return {kNoFile, OpenError::NameTooLong};
    SignalsHeld held;
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return {kNoFile, openError(errno)};
    enlist(name);
    return {fd, OpenError::None};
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

  bool close(FileHandle file) override { return ::close(static_cast<int>(file)) == 0; }

  std::optional<FileInfo> stat(FileHandle file) override {
    struct stat st;
    if (::fstat(static_cast<int>(file), &st) != 0) return std::nullopt;
    return infoOf(st);
  }

  std::optional<FileInfo> statName(const std::string& name) override {
    struct stat st;
    if (::lstat(name.c_str(), &st) == 0) return infoOf(st);
    if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
    // Something is there that cannot be looked at: opening it decides.
    return FileInfo{};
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

  bool rename(const std::string& temporary, const std::string& target) override {
    SignalsHeld held;
    if (::rename(temporary.c_str(), target.c_str()) != 0) return false;
    delist(temporary);
    return true;
  }

  bool remove(const std::string& name) override {
    SignalsHeld held;
    bool removed = ::unlink(name.c_str()) == 0;
    delist(name);
    return removed;
  }

  size_t folderLength(std::string_view name) const override {
    size_t slash = name.rfind('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
  }

  std::vector<std::string> list(const std::string& folder) override {
    std::vector<std::string> names;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.empty() ? "." : folder.c_str()),
                                            ::closedir);
    if (dir == nullptr) return names;
    while (dirent* entry = ::readdir(dir.get())) {
      if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
        names.emplace_back(entry->d_name);
      }
    }
    return names;
  }

  long processId() override { return static_cast<long>(::getpid()); }

  bool processExists(long id) override {
    return id > 0 && (::kill(static_cast<pid_t>(id), 0) == 0 || errno != ESRCH);
  }

  std::string_view textLineEnd() const override { return "\n"; }
};

}  // namespace

FileSystem& systemFileSystem() {
  static PosixFileSystem files;
  return files;
}

}  // namespace mis
