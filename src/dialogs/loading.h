// The loading procedure, the same for both stores: ask for a data file until
// one opens, place and list every record, show the total, set the password.
//
// A store supplies:
//   bool prepareLoading()            ready for the first record; false when it
//                                    cannot be (its error line is printed)
//   Placed place(const Data&)        the record as placed, or why not
//   void closeLoading()              after the last record
//   void abandonLoading()            drop what a failed read placed
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"
#include "dialogs/password.h"
#include "records/data_file.h"
#include "records/record.h"

namespace mis {

// A record placed by a store at loading, or the error line that says why it
// could not be placed (and why reading stops there).
struct Placed {
  const Data* record;
  std::string_view error;
};

inline constexpr std::string_view kCannotOpenFile = "\aERR: Cannot open the file, try again.";

// Returns the number of records loaded, or -1 when the store could not be
// prepared (nothing was asked then).
template <class Store>
int64_t loadRecords(Console& console, Store& store, std::string& password) {
  if (!store.prepareLoading()) return -1;
  int64_t count = 0;
  DataFileReader file;
  for (;;) {
    console.lineDiscard();
    console.printLine("Please input the name of the original file:");
    std::string name = console.readLine();
    if (!file.open(name)) {
      console.errorLine(kCannotOpenFile);
      continue;
    }
    Data record;
    DataFileReader::Status status;
    count = 0;
    while ((status = file.next(record)) == DataFileReader::Status::Record) {
      Placed placed = store.place(record);
      if (placed.record == nullptr) {
        console.errorLine(placed.error);
        break;
      }
      printRecordLine(console, *placed.record);
      ++count;
    }
    if (status == DataFileReader::Status::Error) {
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
