// The loading procedure, the same for both stores: ask for a data file until
// one opens, place and list every record, show the total, set the password.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "console/console.h"
#include "dialogs/messages.h"
#include "dialogs/password.h"
#include "dialogs/screen.h"
#include "platform/file_system.h"
#include "records/data_file.h"
#include "records/record.h"
#include "stores/store.h"

namespace mis {

// The data file the records were loaded from.
struct Source {
  std::string name;  // as typed
  // The file, where the store took only part of it (memory ran out, the
  // table was full): those records must never replace it.
  std::optional<FileInfo> partOf;
};

// The number of records loaded, and in `loaded` their file; nullopt when
// the store could not be prepared (its error line is printed, nothing was
// asked).
template <Store S>
std::optional<int64_t> loadRecords(Console& console, FileSystem& files, S& store,
                                   std::string& password, Source& loaded) {
  if (!store.prepareLoading()) {
    console.printLine(kNotEnoughSpace);
    return std::nullopt;
  }
  int64_t count = 0;
  DataFileReader file(files);
  for (;;) {
    console.lineDiscard();
    console.printLine("Please input the name of the original file:");
    Answer name = console.readLine();
    if (!name) {
      console.printLine(answerError(name.error));
      continue;
    }
    if (!file.open(name.text)) {
      console.printLine(kCannotOpenFile);
      continue;
    }
    count = 0;
    std::optional<StoreError> refused;
    Data record;
    // Reading stops at the first record the store cannot take.
    while (file.next(record)) {
      Slot slot = store.place(record);
      if (!slot) {
        refused = slot.error;
        break;
      }
      printRecordLine(console, *slot.record);
      ++count;
    }
    if (refused) {
      console.printLine(*refused == StoreError::Full
                            ? "\aERR: Data is full, the rest of the file was not read."
                            : kNotEnoughSpace);
    }
    if (file.failed()) {
      // A file that cannot be read is one that cannot be opened; nothing read
      // from it stays.
      store.abandonLoading();
      console.printLine(kCannotOpenFile);
      continue;
    }
    loaded.name = std::move(name.text);
    loaded.partOf.reset();
    if (refused) loaded.partOf = file.info();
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
