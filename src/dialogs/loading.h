// The loading procedure, the same for both stores: ask for a data file until
// one opens, place and list every record, show the total, set the password.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "console/console.h"
#include "dialogs/messages.h"
#include "dialogs/password.h"
#include "dialogs/screen.h"
#include "records/data_file.h"
#include "records/file_system.h"
#include "records/record.h"
#include "stores/store.h"

namespace mis {

// Records read straight into a store's room at once: a megabyte of them.
inline constexpr size_t kRecordsReadAtOnce = (size_t{1} << 20) / kRecordSize;
// Records listed and then placed at a time, of those read into the room.
inline constexpr size_t kListedRun = 2048;
// The most memory a loading borrows from the store for the console's output.
inline constexpr size_t kOutputLoan = size_t{2} << 20;

// The listing of a loading written into memory that the store lends (the
// nodes its last records will take) rather than into the console's own
// buffer, while the store can spare it: a million record lines leave in a
// dozen writes instead of hundreds, in memory the loading fills anyway.
// The loan ends before the loading reaches that memory, and at the latest
// when the listing ends.
template <Store S>
class OutputLoan {
 public:
  OutputLoan(Console& console, S& store) : console_(console), store_(store) {
    std::span<unsigned char> lent = store.lendRoom(kOutputLoan);
    if (lent.empty()) return;
    active_ = console.borrowBuffer({reinterpret_cast<char*>(lent.data()), lent.size()});
    if (!active_) store.endLoan();
  }
  ~OutputLoan() { end(); }
  OutputLoan(const OutputLoan&) = delete;
  OutputLoan& operator=(const OutputLoan&) = delete;
  bool active() const { return active_; }
  // What the memory holds is written, and the store has it back.
  void end() {
    if (!active_) return;
    console_.returnBuffer();
    store_.endLoan();
    active_ = false;
  }

 private:
  Console& console_;
  S& store_;
  bool active_ = false;
};

// The number of records loaded, and in `loaded` the name of their file as
// typed; nullopt when the store could not be prepared (its error line is
// printed, nothing was asked).
template <Store S>
std::optional<int64_t> loadRecords(Console& console, FileSystem& files, S& store,
                                   std::string& password, std::string& loaded) {
  if (!store.prepareLoading()) {
    console.errorLine(kNotEnoughSpace);
    return std::nullopt;
  }
  int64_t count = 0;
  DataFileReader file(files);
  for (;;) {
    console.lineDiscard();
    console.printLine("Please input the name of the original file:");
    Answer name = console.readLine();
    if (!name) {
      console.errorLine(answerError(name.error));
      continue;
    }
    if (!file.open(name.text)) {
      console.errorLine(kCannotOpenFile);
      continue;
    }
    store.expect(file.records());
    count = 0;
    std::optional<StoreError> refused;
    {
      OutputLoan<S> loan(console, store);
      while (!refused) {
        // A block of records at a time. Where the store has room for them,
        // they are read straight into it, a megabyte at a time, and each run
        // of them is listed while it is in the cache, then placed where it
        // lies. Else they are read into the reader's block, placed in the
        // store, and listed from the block, in the cache, rather than read
        // back from the store straight after they were written there.
        std::span<unsigned char> room = store.readingRoom(kRecordsReadAtOnce);
        if (room.empty() && loan.active()) {
          // The records have come to the memory lent for the output.
          loan.end();
          room = store.readingRoom(kRecordsReadAtOnce);
        }
        std::span<const Data> records = file.nextRecords(room);
        if (records.empty()) break;
        bool inRoom = static_cast<const void*>(records.data()) == room.data();
        // Records read into the reader's block (a read that gave less than a
        // record) may need more nodes than there are before the lent ones:
        // the store has them back first, rather than make new ones.
        if (!inRoom) loan.end();
        auto list = [&console](std::span<const Data> run) {
          for (const Data& record : run) printRecordLine(console, record);
        };
        if (inRoom) {
          for (size_t at = 0; at < records.size() && !refused; at += kListedRun) {
            std::span<const Data> run =
                records.subspan(at, std::min(kListedRun, records.size() - at));
            list(run);
            // The room's records all have their place: no error here.
            Placed placed = store.placeRead(run);
            refused = placed.error;
            count += static_cast<int64_t>(placed.count);
          }
          continue;
        }
        Placed placed = store.placeAll(records);
        // Reading stops at the first record the store cannot take.
        refused = placed.error;
        list(records.first(placed.count));
        count += static_cast<int64_t>(placed.count);
      }
    }
    if (refused) {
      console.errorLine(*refused == StoreError::Full
                            ? "\aERR: Data is full, the rest of the file was not read."
                            : kNotEnoughSpace);
    }
    if (file.failed()) {
      // A file that cannot be read is one that cannot be opened; nothing read
      // from it stays.
      store.abandonLoading();
      console.errorLine(kCannotOpenFile);
      continue;
    }
    loaded = std::move(name.text);
    break;
  }
  store.closeLoading();
  console.printLine("\nReading complete!");
  console.print("Total: ");
  console.printNumber(count);
  console.print("\n");
  file.close();
  enterPassword(console, password);
  console.printLine("Initialization complete!");
  console.keyPause();
  return count;
}

}  // namespace mis
