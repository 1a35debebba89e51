// The scratch folder on POSIX: mkdtemp under TMPDIR (else /tmp), mode 0700.
#include "platform/scratch_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/exit_hooks.h"

namespace mis {

namespace {

// What the exit hook removes when a signal ends the program while a
// scratch folder lives (a large workbook takes seconds): the folder's
// name first, then its files'. Changed under ExitHooksHeld; one folder at a
// time, which is all an export makes.
constexpr int kMostNames = 5;
char gNames[kMostNames][PATH_MAX];
int gNameCount = 0;

void removeScratch() {
  for (int i = gNameCount - 1; i > 0; --i) unlink(gNames[i]);
  if (gNameCount > 0) rmdir(gNames[0]);
  gNameCount = 0;
}

// Onto the hook's list, where it has room; `first`: the folder itself.
bool watch(const std::string& name, bool first) {
  ExitHooksHeld held;
  if ((first ? gNameCount != 0 : gNameCount == 0) || gNameCount == kMostNames ||
      name.size() >= PATH_MAX) {
    return false;
  }
  std::memcpy(gNames[gNameCount], name.c_str(), name.size() + 1);
  ++gNameCount;
  if (first) setExitHook(ExitStep::Scratch, {removeScratch});
  return true;
}

}  // namespace

ScratchFolder::ScratchFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/mis-XXXXXX";
  // Held from its making to its place on the list, so that no signal comes
  // between.
  ExitHooksHeld held;
  if (mkdtemp(pattern.data()) != nullptr) path_ = std::move(pattern);
  watched_ = ok() && watch(path_, true);
}

ScratchFolder::~ScratchFolder() {
  if (!ok()) return;
  ExitHooksHeld held;
  for (const std::string& leaf : leaves_) unlink((path_ + "/" + leaf).c_str());
  rmdir(path_.c_str());
  if (watched_) {
    gNameCount = 0;
    setExitHook(ExitStep::Scratch, {});
  }
}

std::string ScratchFolder::file(std::string_view leaf) {
  leaves_.emplace_back(leaf);
  std::string name = path_ + "/" + std::string(leaf);
  if (watched_) watch(name, false);
  return name;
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
