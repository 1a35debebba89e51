// The rescue runs as an exit hook (platform/exit_hooks.h), after the
// terminal's settings are put back and before the temporaries go: on POSIX
// inside a signal handler, so it allocates nothing and takes no lock. The
// names it may take are made when a file is loaded, and the records are
// encoded a block at a time on its stack, so a chain of millions takes no
// more. An edit holds the exit hooks while it changes the store, so the
// rescue never sees one half done.
//
// The records go into NAME.save.incomplete first; only once that file is
// whole and synced does it take the name NAME.save (or NAME.save.N, never
// replacing a file), and its folder is synced: a file called NAME.save is
// always whole, and one that a kill cut short says so by its name.
#include "saving/rescue.h"

#include <csignal>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "console/terminal_text.h"
#include "platform/exit_hooks.h"
#include "platform/rescue_files.h"

namespace mis {

namespace {

// Beside the data file, in the current folder, in the home folder: the
// names ".save" is added to.
SystemName gPlaces[3];
size_t gPlaceCount = 0;
RecordWalk gRecords;
volatile sig_atomic_t gUnsaved = 0;

// ".save", then ".save.1" to ".save.999", in each place.
constexpr int kMostNumbers = 1000;
constexpr char kIncomplete[] = ".incomplete";

// Appends the ASCII `text` to `name`; false when it does not fit (with its
// zero).
bool append(SystemName& name, std::string_view text) {
  if (name.size + text.size() >= kSystemNameMax) return false;
  for (char c : text) name.text[name.size++] = static_cast<SystemChar>(c);
  name.text[name.size] = SystemChar{};
  return true;
}

bool copy(SystemName& to, const SystemName& from) {
  to.size = 0;
  to.text[0] = SystemChar{};
  for (size_t i = 0; i < from.size; ++i) {
    if (to.size + 1 >= kSystemNameMax) return false;
    to.text[to.size++] = from.text[i];
  }
  to.text[to.size] = SystemChar{};
  return true;
}

// The place's name with ".save" and, after 0, "." and the number.
bool numbered(SystemName& name, const SystemName& place, int number) {
  if (!copy(name, place) || !append(name, ".save")) return false;
  if (number == 0) return true;
  char digits[8];
  size_t n = sizeof digits;
  for (int left = number; left > 0; left /= 10) digits[--n] = static_cast<char>('0' + left % 10);
  return append(name, ".") && append(name, std::string_view(digits + n, sizeof digits - n));
}

bool writeBytes(void* file, const char* bytes, size_t size) {
  return writeRescueFile(*static_cast<RescueFile*>(file), bytes, size);
}

// Puts `name` as shown on a terminal at `out`, which has room for one byte
// for each of its characters: through the one filter where names are bytes,
// as printable ASCII and "?" where they are wide characters.
template <class Char>
char* putShownName(const Char* name, size_t size, char* out) {
  if constexpr (std::is_same_v<Char, char>) {
    return putShownText(std::string_view(name, size), out);
  } else {
    for (size_t i = 0; i < size; ++i) {
      *out++ = name[i] >= 0x20 && name[i] < 0x7f ? static_cast<char>(name[i]) : '?';
    }
    return out;
  }
}

// A line on standard error, after the line the dialog may be in: `text`
// and the name, if any. Held in memory of its own: a hook runs once at a
// time.
void say(std::string_view text, const SystemName* name = nullptr) {
  static char line[kSystemNameMax + 128];
  char* at = line;
  auto put = [&](std::string_view part) {
    for (char c : part) *at++ = c;
  };
  put(kErrorLineEnd);
  put(text);
  if (name != nullptr) at = putShownName(name->text, name->size, at);
  put(kErrorLineEnd);
  writeStandardError(line, static_cast<size_t>(at - line));
}

// The records whole in a file under a name that says it is incomplete,
// then under the first free final name of `place`, in `rescued`.
bool rescueIn(const SystemName& place, SystemName& rescued) {
  static SystemName incomplete;
  for (int number = 0; number < kMostNumbers; ++number) {
    if (!numbered(incomplete, place, number) || !append(incomplete, kIncomplete)) return false;
    RescueFile file;
    Made made = createOwnerOnly(incomplete, file);
    if (made == Made::Exists) continue;
    if (made == Made::Failed) return false;
    bool ok = writeRecordBlocks(gRecords, writeBytes, &file) && syncRescueFile(file);
    ok = closeRescueFile(file) && ok;
    // The first final name not taken.
    for (int final = 0; ok && final < kMostNumbers; ++final) {
      if (!numbered(rescued, place, final)) break;
      Made renamed = renameWithoutReplacing(incomplete, rescued);
      if (renamed == Made::Done) {
        syncFolderOf(rescued);
        return true;
      }
      if (renamed == Made::Failed) break;
    }
    // A piece of the records is no rescue: the file this made goes.
    removeSystemName(incomplete);
    return false;
  }
  return false;
}

// Writes the records once, if they hold an edit no file has: in the first
// place that takes the whole file.
void rescueRecords() {
  ExitHooksHeld held;
  if (!gUnsaved || gRecords.walk == nullptr) return;
  gUnsaved = 0;
  static SystemName rescued;
  for (size_t i = 0; i < gPlaceCount; ++i) {
    if (rescueIn(gPlaces[i], rescued)) {
      say(kRescuedIn, &rescued);
      return;
    }
  }
  say(kNotRescued);
}

class SystemRescue final : public Rescue {
 public:
  SystemRescue() {
    haveHome_ = setHomeFolder(home_);
    setExitHook(ExitStep::Rescue, {rescueRecords});
  }

  void watch(const std::string& dataFile, RecordWalk records) override {
    ExitHooksHeld held;
    gUnsaved = 0;
    gRecords = records;
    gPlaceCount = 0;
    SystemName& beside = gPlaces[gPlaceCount];
    if (!setSystemName(beside, dataFile)) return;
    ++gPlaceCount;
    // The name without its folder, in the current folder and at home.
    const size_t folder = systemFolderLength(beside);
    SystemName& here = gPlaces[gPlaceCount];
    here.size = 0;
    for (size_t i = folder; i < beside.size; ++i) here.text[here.size++] = beside.text[i];
    here.text[here.size] = SystemChar{};
    if (folder > 0 && here.size > 0) ++gPlaceCount;
    SystemName& home = gPlaces[gPlaceCount];
    if (haveHome_ && copy(home, home_) && home.size + 1 < kSystemNameMax) {
      home.text[home.size++] = systemSeparator();
      home.text[home.size] = SystemChar{};
      bool fits = true;
      for (size_t i = folder; fits && i < beside.size; ++i) {
        fits = home.size + 1 < kSystemNameMax;
        if (fits) home.text[home.size++] = beside.text[i];
      }
      home.text[home.size] = SystemChar{};
      if (fits) ++gPlaceCount;
    }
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
  void rescueNow() override { rescueRecords(); }

 protected:
  void beginEdit() override { editing_.emplace(); }
  void endEdit() override {
    gUnsaved = 1;
    editing_.reset();
  }

 private:
  SystemName home_;  // read at start
  bool haveHome_ = false;
  std::optional<ExitHooksHeld> editing_;
};

}  // namespace

Rescue& systemRescue() {
  static SystemRescue rescue;
  return rescue;
}

}  // namespace mis
