#include "stores/sequential_store.h"

namespace mis {

Slot SequentialStore::place(const Data& record) {
  if (length == kCapacity) return {nullptr, StoreError::Full};
  info[length] = record;
  return {&info[length++]};
}

Data* SequentialStore::recordAt(int32_t position) {
  if (position <= 0 || position > length) return nullptr;
  return &info[position - 1];
}

Slot SequentialStore::prepareInsert(int32_t position) {
  if (position < 0 || position > length) return {nullptr, StoreError::BadPosition};
  if (length == kCapacity) return {nullptr, StoreError::Full};
  entering_ = Data{};
  return {&entering_};
}

void SequentialStore::completeInsert(int32_t position) {
  // The new record takes the serial of the record it displaces, or follows
  // the last; each record behind moves one slot on and takes the next serial.
  int32_t serial = position < length ? info[position].iSerial : position + 1;
  for (int32_t i = length - 1; i >= position; --i) {
    info[i + 1] = info[i];
    info[i + 1].iSerial = shiftSerial(info[i + 1].iSerial, 1);
  }
  info[position] = entering_;
  info[position].iSerial = serial;
  ++length;
}

void SequentialStore::removeAt(int32_t position) {
  for (int32_t i = position; i < length; ++i) {
    info[i - 1] = info[i];
    info[i - 1].iSerial = shiftSerial(info[i - 1].iSerial, -1);
  }
  --length;
}

}  // namespace mis
