#include "saving/temporary.h"

#include <cstdlib>

#include "platform/exit_hooks.h"
#include "platform/rescue_files.h"

namespace mis {

namespace {

// The names of temporaries alive, read by the exit hook; changed under
// ExitHooksHeld. An export has one at a time; the room for more spares a
// case that should never come.
struct Named {
  bool used = false;
  SystemName name;
};
Named gNamed[4];
bool gHooked = false;  // the exit hook is set

void removeNamed() {
  ExitHooksHeld held;
  for (Named& n : gNamed) {
    if (n.used) removeSystemName(n.name);
    n.used = false;
  }
}

// The hook is set while a named temporary lives.
void updateHook() {
  bool wanted = false;
  for (const Named& n : gNamed) wanted = wanted || n.used;
  if (wanted == gHooked) return;
  setExitHook(ExitStep::Temporaries, wanted ? ExitHook{removeNamed} : ExitHook{});
  gHooked = wanted;
}

}  // namespace

bool Temporary::remember() {
  static bool atExit = std::atexit(removeNamed) == 0;
  (void)atExit;
  for (int i = 0; i < static_cast<int>(std::size(gNamed)); ++i) {
    if (gNamed[i].used) continue;
    if (!setSystemName(gNamed[i].name, name_)) return false;
    gNamed[i].used = true;
    slot_ = i;
    updateHook();
    return true;
  }
  return false;
}

void Temporary::forget() {
  if (slot_ < 0) return;
  gNamed[slot_].used = false;
  slot_ = -1;
  updateHook();
}

OpenError Temporary::create(const std::string& name, bool ownerOnly) {
  discard();
  std::string taken = name;  // before the file: nothing may throw after it
  ExitHooksHeld held;
  Opened made = files_.createTemporary(taken, ownerOnly);
  if (made.handle == kNoFile) return made.error;
  handle_ = made.handle;
  name_.swap(taken);
  named_ = made.named;
  if (named_ && !remember()) {
    discard();
    return OpenError::Refused;
  }
  return OpenError::None;
}

bool Temporary::putInPlace(const std::string& target, bool* synced) {
  {
    ExitHooksHeld held;
    if (!named_) {
      if (!files_.giveName(handle_, name_)) {
        discard();
        return false;
      }
      named_ = true;
      // Not on the list, it could outlive a signal: it goes now.
      if (!remember()) {
        discard();
        return false;
      }
    }
    bool closed = files_.close(handle_);
    handle_ = kNoFile;
    bool moved = closed && files_.rename(name_, target);
    if (!moved) files_.remove(name_);
    named_ = false;
    forget();
    if (!moved) return false;
  }
  *synced = files_.syncFolder(target);
  return true;
}

bool Temporary::keep() {
  ExitHooksHeld held;
  bool named = named_ || files_.giveName(handle_, name_);
  files_.close(handle_);
  handle_ = kNoFile;
  named_ = false;
  forget();
  if (!named) return false;
  if (files_.syncFolder(name_)) return true;
  files_.remove(name_);
  return false;
}

void Temporary::discard() {
  if (!open()) return;
  ExitHooksHeld held;
  files_.close(handle_);
  handle_ = kNoFile;
  if (named_) files_.remove(name_);
  named_ = false;
  forget();
}

}  // namespace mis
