// The loading procedure, the same for both stores: ask for a data file until
// one opens, place and list every record, show the total, set the password.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "console/console.h"
#include "dialogs/messages.h"
#include "dialogs/password.h"
#include "dialogs/screen.h"
#include "records/data_file.h"
#include "records/file_system.h"
#include "records/record.h"
#include "stores/store.h"

namespace mis {

// The number of records loaded; nullopt when the store could not be
// prepared (its error line is printed, nothing was asked).
template <Store S>
std::optional<int64_t> loadRecords(Console& console, FileSystem& files, S& store,
                                   std::string& password) {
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
      RecordListing listing(console);
      // A block of records at a time: placed in the store, then listed from
      // the reader's block, in the cache, rather than read back from the
      // store straight after they were written there.
      while (!refused) {
        std::span<const Data> records = file.nextRecords();
        if (records.empty()) break;
        Placed placed = store.placeAll(records);
        // Reading stops at the first record the store cannot take.
        refused = placed.error;
        listing.addAll(records.first(placed.count));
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
