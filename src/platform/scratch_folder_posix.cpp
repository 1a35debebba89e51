// The scratch folder on POSIX: mkdtemp under TMPDIR (else /tmp), mode 0700.
#include "platform/scratch_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace mis {

ScratchFolder::ScratchFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/mis-XXXXXX";
  if (mkdtemp(pattern.data()) != nullptr) path_ = std::move(pattern);
}

ScratchFolder::~ScratchFolder() {
  if (!ok()) return;
  for (const std::string& leaf : leaves_) unlink((path_ + "/" + leaf).c_str());
  rmdir(path_.c_str());
}

std::string ScratchFolder::file(std::string_view leaf) {
  leaves_.emplace_back(leaf);
  return path_ + "/" + std::string(leaf);
}

std::optional<std::string> ScratchFolder::read(std::string_view leaf) const {
  int file = open((path_ + "/" + std::string(leaf)).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (file < 0) return std::nullopt;
  std::string bytes;
  char block[1 << 16];
  for (;;) {
    ssize_t n = ::read(file, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      close(file);
      if (n < 0) return std::nullopt;
      return bytes;
    }
    bytes.append(block, static_cast<size_t>(n));
  }
}

StandardErrorAside::StandardErrorAside(ScratchFolder& folder, std::string_view leaf) {
  if (!folder.ok()) return;
  int file =
      open(folder.file(leaf).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (file < 0) return;
  std::fflush(stderr);
  saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
  if (saved_ >= 0 && dup2(file, STDERR_FILENO) < 0) {
    close(saved_);
    saved_ = -1;
  }
  close(file);
}

StandardErrorAside::~StandardErrorAside() {
  if (saved_ < 0) return;
  std::fflush(stderr);
  dup2(saved_, STDERR_FILENO);
  close(saved_);
}

}  // namespace mis
