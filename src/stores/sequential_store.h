// The sequential store: a table of 200 records in store order and the number
// in use, filled by loading and edited in place. Insertion and deletion shift
// the records behind the position by one slot, each with its serial. Its
// "4-Output a file" writes a tab-separated text file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "records/record.h"
#include "stores/store.h"

namespace mis {

class SequentialStore {
 public:
  static constexpr int32_t kCapacity = 200;
  static constexpr ExportFormat kExport = ExportFormat::Text;

  Data info[kCapacity] = {};
  int32_t length = 0;

  // Loading
  bool prepareLoading() {
    length = 0;
    return true;
  }
  // Full once the table holds 200 records.
  Slot place(const Data& record);
  void closeLoading() {}
  void abandonLoading() { length = 0; }

  template <class F>
  void forEach(F&& f) const {
    for (int32_t i = 0; i < length; ++i) {
      if (!f(info[i])) return;
    }
  }

  // Editing
  bool full() const { return length == kCapacity; }
  bool holdsOneRecord() const { return length == 1; }
  Data* recordAt(int32_t position);
  // The record to fill in for an insertion at `position`, outside the table
  // until completeInsert(position); BadPosition outside 0..length, Full
  // when the table is.
  Slot prepareInsert(int32_t position);
  void completeInsert(int32_t position);
  // `position` must hold a record.
  void removeAt(int32_t position);

  void release() {}

 private:
  Data entering_ = {};
};

static_assert(Store<SequentialStore>);

}  // namespace mis
