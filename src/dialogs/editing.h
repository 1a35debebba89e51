// The Manager List's three editing dialogs, written once for both stores.
// What differs between the stores (capacity, how a position is found, how
// serials follow an insertion or deletion) stays in the store, which supplies:
//
//   bool full() const               no room for another record
//   bool holdsOneRecord() const     exactly one record left
//   Data* recordAt(int32_t p)       the record at position p (1-based), or null
//   Inserted insertAt(int32_t p)    a new record after position p (0: first),
//                                   serials already set, or the error line
//   void removeAt(int32_t p)        removes position p and renumbers behind it
#pragma once

#include <optional>
#include <string_view>

#include "console/console.h"
#include "dialogs/entry.h"
#include "records/record.h"

namespace mis {

struct Inserted {
  Data* record;
  std::string_view error;
};

template <class Store>
void insertRecord(Console& console, Store& store) {
  if (store.full()) {
    console.errorLine("\aERR: Data is full.");
    return;
  }
  console.printLine("Where do you want to insert? (0 means before the first data, etc.)");
  std::optional<int32_t> t = console.readNumber();
  if (!t) {
    console.errorLine(kInputError);
    return;
  }
  Inserted inserted = store.insertAt(*t);
  if (inserted.record == nullptr) {
    console.errorLine(inserted.error);
    return;
  }
  enterRecord(console, *inserted.record);
  console.printLine("Input complete!");
}

template <class Store>
void deleteRecord(Console& console, Store& store) {
  if (store.holdsOneRecord()) {
    console.errorLine("\aERR: Data can't be deleted to empty.");
    return;
  }
  console.printLine("Where do you want to delete?");
  std::optional<int32_t> t = console.readNumber();
  const Data* record = t ? store.recordAt(*t) : nullptr;
  if (record == nullptr) {
    console.errorLine(kInputError);
    return;
  }
  printRecordLine(console, *record);
  for (;;) {
    console.lineDiscard();
    console.printLine("Are you sure you want to delete this? (1 for yes, 0 for no)");
    std::optional<int32_t> answer = console.readNumber();
    if (answer == 0) return;
    if (answer == 1) break;
    console.errorLine(kInputError);
  }
  store.removeAt(*t);
  console.printLine("Delete complete!");
}

template <class Store>
void changeRecord(Console& console, Store& store) {
  console.printLine("Where do you want to change?");
  std::optional<int32_t> t = console.readNumber();
  Data* record = t ? store.recordAt(*t) : nullptr;
  if (record == nullptr) {
    console.errorLine(kInputError);
    return;
  }
  printRecordLine(console, *record);
  console.printLine("Input the new information");
  enterRecord(console, *record);
  console.printLine("Change complete!");
}

}  // namespace mis
