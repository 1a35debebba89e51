// The Manager List's three editing dialogs, written once for both stores.
// What differs between the stores (capacity, how a position is found, how
// serials follow an insertion or deletion) stays in the store. A record is
// entered outside the store, and each change goes through the rescue, which
// thus never sees a record half entered or a store half changed, and learns
// that the records hold an edit no file has.
#pragma once

#include <optional>

#include "console/console.h"
#include "dialogs/entry.h"
#include "dialogs/messages.h"
#include "dialogs/screen.h"
#include "records/record.h"
#include "records/rescue.h"
#include "stores/store.h"

namespace mis {

template <Store S>
void insertRecord(Console& console, S& store, Rescue& rescue) {
  if (store.full()) {
    console.printLine("\aERR: Data is full.");
    return;
  }
  console.printLine("Where do you want to insert? (0 means before the first data, etc.)");
  std::optional<int32_t> position = console.readNumber();
  if (!position) {
    console.printLine(kInputError);
    return;
  }
  Slot entering = store.prepareInsert(*position);
  if (!entering) {
    console.printLine(entering.error == StoreError::NoMemory ? kNotEnoughSpace : kInputError);
    return;
  }
  enterRecord(console, *entering.record);
  rescue.edit([&] { store.completeInsert(*position); });
  console.printLine("Input complete!");
}

template <Store S>
void deleteRecord(Console& console, S& store, Rescue& rescue) {
  if (store.holdsOneRecord()) {
    console.printLine("\aERR: Data can't be deleted to empty.");
    return;
  }
  console.printLine("Where do you want to delete?");
  std::optional<int32_t> position = console.readNumber();
  const Data* record = position ? store.recordAt(*position) : nullptr;
  if (record == nullptr) {
    console.printLine(kInputError);
    return;
  }
  printRecordLine(console, *record);
  for (;;) {
    console.lineDiscard();
    console.printLine("Are you sure you want to delete this? (1 for yes, 0 for no)");
    std::optional<int32_t> answer = console.readNumber();
    if (answer == 0) return;
    if (answer == 1) break;
    console.printLine(kInputError);
  }
  rescue.edit([&] { store.removeAt(*position); });
  console.printLine("Delete complete!");
}

template <Store S>
void changeRecord(Console& console, S& store, Rescue& rescue) {
  console.printLine("Where do you want to change?");
  std::optional<int32_t> position = console.readNumber();
  Data* record = position ? store.recordAt(*position) : nullptr;
  if (record == nullptr) {
    console.printLine(kInputError);
    return;
  }
  printRecordLine(console, *record);
  console.printLine("Input the new information");
  Data entered = *record;
  enterRecord(console, entered);
  rescue.edit([&] { *record = entered; });
  console.printLine("Change complete!");
}

}  // namespace mis
