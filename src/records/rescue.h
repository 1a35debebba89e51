// The records rescued when a hangup or a signal ends the dialog (SIGHUP,
// SIGTERM, SIGINT, SIGQUIT; on Windows a closed console window, Ctrl-C,
// Ctrl-Break, log-off or shut-down) while they hold edits that no file has,
// as an editor saves its buffer: they are written in store order as a data
// file named after the one they were loaded from with ".save" added
// (".save.1", ".save.2", … where that is taken; nothing is replaced), beside
// it, else in the current folder, else in the home folder; for its owner
// only, and synced, under a name ending in ".incomplete" until it is whole.
// Then the program ends as the signal ends it. The system's rescue is
// saving/rescue.h.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "records/record.h"

namespace mis {

// The records a rescue writes: walk(store, take, context) calls
// take(record, context) for each record of `store` in store order, until it
// returns false. It may run inside a signal handler, so it neither
// allocates nor locks.
struct RecordWalk {
  using Take = bool (*)(const Data& record, void* context);
  const void* store = nullptr;
  void (*walk)(const void* store, Take take, void* context) = nullptr;
};

// Writes the records `records` walks, 28 bytes each, a block at a time
// through write(file, bytes, size), which gives false when it failed; false
// once one failed (the rest are not written). It neither allocates nor
// locks, so a signal handler may call it.
using WriteBytes = bool (*)(void* file, const char* bytes, size_t size);
bool writeRecordBlocks(const RecordWalk& records, WriteBytes write, void* file);

class Rescue {
 public:
  virtual ~Rescue() = default;
  // The records from now on, just loaded from `dataFile` (its name as the
  // user typed it): nothing to write until they are edited.
  virtual void watch(const std::string& dataFile, RecordWalk records) = 0;
  // Nothing to rescue: before the records are released or loaded again,
  // and when the dialog ends.
  virtual void forget() = 0;
  // "4-Output a file" wrote every record: nothing to write until the next
  // edit.
  virtual void saved() = 0;
  // The rescue, now, if the records hold an edit no file has: the dialog's
  // input ended because its terminal is gone, which is a hangup too.
  virtual void rescueNow() = 0;

  // Changes the records through `change`, which a rescue never sees half
  // done; then they hold an edit that no file has.
  template <class Change>
  void edit(Change&& change) {
    beginEdit();
    change();
    endEdit();
  }

 protected:
  virtual void beginEdit() = 0;
  virtual void endEdit() = 0;
};

// For sessions that nothing outside ends (the tests, the fuzzer).
class NoRescue final : public Rescue {
 public:
  void watch(const std::string&, RecordWalk) override {}
  void forget() override {}
  void saved() override {}
  void rescueNow() override {}

 protected:
  void beginEdit() override {}
  void endEdit() override {}
};

// What a rescue says on standard error, each on a line of its own: where
// the records went (the name shown as every name from outside is, its
// controls as "?"), or that no place took them.
inline constexpr std::string_view kRescuedIn = "mis: the unsaved records are in ";
inline constexpr std::string_view kNotRescued = "mis: the unsaved records could not be written";

}  // namespace mis
