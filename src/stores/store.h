// What a store of records offers the dialogs, checked at compile time: the
// loading of a data file, a walk over the records in store order, editing by
// position, and what its "4-Output a file" writes. The stores differ only
// where their structure shows (capacity, how positions are found, how serials
// follow an insertion or a deletion); the dialogs are written once over this.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>

#include "records/record.h"

namespace mis {

// Why a store could not place or insert a record. The dialog that asked
// chooses the words the user sees.
enum class StoreError { Full, BadPosition, NoMemory };

// A record a store placed (as read), or one it made for an insertion to fill
// in (its serial set once it is in place), or why there is none.
struct Slot {
  Data* record = nullptr;
  StoreError error = StoreError::BadPosition;
  explicit operator bool() const { return record != nullptr; }
};

// What "4-Output a file" writes for a store: record lines as text, or the
// records as a data file again.
enum class ExportFormat { Text, DataFile };

template <class S>
concept Store = requires(S& store, const S& view, const Data& record, int32_t position,
                         bool (*visit)(const Data&)) {
  // Loading: prepare (false: no memory for it), place each record read in
  // turn, close after the last one, or drop what a failed read placed.
  { store.prepareLoading() } -> std::same_as<bool>;
  { store.place(record) } -> std::same_as<Slot>;
  store.closeLoading();
  store.abandonLoading();
  // Each record in store order, until the visitor returns false.
  view.forEach(visit);
  // Editing; positions count from 1, insertion's 0 is before the first.
  { view.full() } -> std::same_as<bool>;
  { view.holdsOneRecord() } -> std::same_as<bool>;
  { store.recordAt(position) } -> std::same_as<Data*>;
  // Insertion in two steps, so that a record being entered is never in the
  // store: a record outside it to fill in (the position checked, a node
  // made), then that record put in place with its serial.
  { store.prepareInsert(position) } -> std::same_as<Slot>;
  store.completeInsert(position);
  store.removeAt(position);
  // What "2-Initialize" does to the store before the structure choice.
  store.release();
  { S::kExport } -> std::convertible_to<ExportFormat>;
};

}  // namespace mis
