// The rescue on POSIX: the signal handler writes the records itself, with
// plain system calls and no allocation, from memory the program holds. The
// names it may take are made when a file is loaded, and the records are
// encoded a block at a time on its stack, so a chain of millions takes no
// more. An edit holds the exit hooks while it changes the store, so the
// rescue never sees one half done.
//
// The rescue is an exit hook (platform/exit_hooks.h): it runs after the
// terminal's settings are put back and before the temporaries go.
#include "records/rescue.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/exit_hooks.h"

namespace mis {

namespace {

// A place for the rescue: the name ".save" is added to, and its folder,
// synced once the file is there.
struct Place {
  char name[PATH_MAX];
  char folder[PATH_MAX];
};
// Beside the data file, in the current folder, in the home folder.
Place gPlaces[3];
size_t gPlaceCount = 0;
RecordWalk gRecords;
volatile sig_atomic_t gUnsaved = 0;

// ".save", then ".save.1" to ".save.999", in each place.
constexpr int kMostNumbers = 1000;

// Appends `text` to the name in `to` that is `at` bytes long; false when it
// does not fit (with its zero byte).
bool append(char (&to)[PATH_MAX], size_t& at, const char* text) {
  size_t n = std::strlen(text);
  if (at + n >= sizeof to) return false;
  std::memcpy(to + at, text, n + 1);
  at += n;
  return true;
}

bool writeAll(int fd, const char* bytes, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool writeToFd(void* fd, const char* bytes, size_t size) {
  return writeAll(*static_cast<int*>(fd), bytes, size);
}

// A new file of the place's, its name in `name`; -1 when the place cannot
// take one.
int createIn(const Place& place, char (&name)[PATH_MAX]) {
  for (int number = 0; number < kMostNumbers; ++number) {
    size_t at = 0;
    if (!append(name, at, place.name) || !append(name, at, ".save")) return -1;
    if (number > 0) {
      char digits[8];
      size_t n = sizeof digits - 1;
      digits[n] = '\0';
      for (int left = number; left > 0; left /= 10)
        digits[--n] = static_cast<char>('0' + left % 10);
      if (!append(name, at, ".") || !append(name, at, digits + n)) return -1;
    }
    int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// A line on standard error, after the line the dialog may be in: `text`
// and the name, if any.
void say(std::string_view text, const char* name = "") {
  char line[kRescuedIn.size() + PATH_MAX + 2];
  size_t n = 0;
  line[n++] = '\n';
  std::memcpy(line + n, text.data(), text.size());
  n += text.size();
  for (const char* c = name; *c != '\0'; ++c) line[n++] = *c >= 0x20 && *c < 0x7f ? *c : '?';
  line[n++] = '\n';
  writeAll(STDERR_FILENO, line, n);
}

// Writes the records once, if they hold an edit no file has: in the first
// place that takes the whole file. Only async-signal-safe calls.
void rescueRecords() {
  if (!gUnsaved || gRecords.walk == nullptr) return;
  gUnsaved = 0;
  for (size_t i = 0; i < gPlaceCount; ++i) {
    char name[PATH_MAX];
    int fd = createIn(gPlaces[i], name);
    if (fd < 0) continue;
    bool ok = writeRecordBlocks(gRecords, writeToFd, &fd) && fsync(fd) == 0;
    struct stat made;
    bool known = fstat(fd, &made) == 0;
    if (close(fd) != 0) ok = false;
    if (ok) {
      // The file's name on the disk too.
      int folder = open(gPlaces[i].folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (folder >= 0) {
        fsync(folder);
        close(folder);
      }
      say(kRescuedIn, name);
      return;
    }
    // A piece of the records is no rescue: the file this made goes, and the
    // next place is tried.
    struct stat there;
    if (known && lstat(name, &there) == 0 && there.st_dev == made.st_dev &&
        there.st_ino == made.st_ino) {
      unlink(name);
    }
  }
  say(kNotRescued);
}

// Sets a place; false when its names would be too long.
bool setPlace(Place& place, const std::string& name, const std::string& folder) {
  size_t at = 0, folderAt = 0;
  return append(place.name, at, name.c_str()) &&
         append(place.folder, folderAt, folder.empty() ? "." : folder.c_str());
}

class PosixRescue final : public Rescue {
 public:
  PosixRescue() {
    if (const char* home = std::getenv("HOME")) home_ = home;
    setExitHook(ExitStep::Rescue, {rescueRecords});
  }

  void watch(const std::string& dataFile, RecordWalk records) override {
    ExitHooksHeld held;
    gUnsaved = 0;
    gRecords = records;
    size_t folder = dataFile.rfind('/') + 1;  // 0 without a folder
    std::string base = dataFile.substr(folder);
    gPlaceCount = 0;
    auto add = [](const std::string& name, const std::string& in) {
      if (setPlace(gPlaces[gPlaceCount], name, in)) ++gPlaceCount;
    };
    add(dataFile, dataFile.substr(0, folder));
    if (folder > 0) add(base, "");
    if (!home_.empty()) add(home_ + "/" + base, home_);
  }
  void forget() override {
    ExitHooksHeld held;
    gUnsaved = 0;
    gRecords = {};
  }
  void saved() override {
    ExitHooksHeld held;
    gUnsaved = 0;
  }
  void rescueNow() override {
    ExitHooksHeld held;
    rescueRecords();
  }

 protected:
  void beginEdit() override { editing_.emplace(); }
  void endEdit() override {
    gUnsaved = 1;
    editing_.reset();
  }

 private:
  std::string home_;  // read at start
  std::optional<ExitHooksHeld> editing_;
};

}  // namespace

Rescue& systemRescue() {
  static PosixRescue rescue;
  return rescue;
}

}  // namespace mis
