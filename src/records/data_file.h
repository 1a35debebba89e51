// Reading a data file, record by record, in large blocks.
#pragma once

#include <bit>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <string>

#include "records/file_system.h"
#include "records/record.h"

namespace mis {

class DataFileReader {
 public:
  explicit DataFileReader(FileSystem& files) : files_(files) {}
  ~DataFileReader();
  DataFileReader(const DataFileReader&) = delete;
  DataFileReader& operator=(const DataFileReader&) = delete;

  // Opens a regular file for reading. Anything else (no such file, a folder,
  // a device, a pipe) cannot serve as a data file: a device could feed
  // records without end and a pipe could block the dialog forever.
  bool open(const std::string& name);
  // The next whole record, valid until the next call; null at the end (a
  // trailing piece shorter than a record is the end) or when the file cannot
  // be read (failed()). On a little-endian machine the record is where it
  // lies in the block that was read, with no copy: a loading then copies it
  // once, into the store, and lists it from here, where it is in the cache.
  const Data* next() {
    if (end_ - pos_ < kRecordSize && !refill()) return nullptr;
    const unsigned char* bytes = buffer_.get() + pos_;
    pos_ += kRecordSize;
    if constexpr (std::endian::native == std::endian::little) {
      // The block's records start at multiples of 28 bytes from its start,
      // which suits a record's alignment.
      static_assert(kRecordSize % alignof(Data) == 0);
      return std::launder(reinterpret_cast<const Data*>(bytes));
    } else {
      decodeData(bytes, decoded_);
      return &decoded_;
    }
  }
  // The next whole records, as many as the block read holds, valid until
  // the next call; none at the end or when the file cannot be read, as
  // next(). On a little-endian machine they lie in the block, where a
  // loading places them and lists them from.
  std::span<const Data> nextRecords() {
    if constexpr (std::endian::native == std::endian::little) {
      if (end_ - pos_ < kRecordSize && !refill()) return {};
      size_t count = (end_ - pos_) / kRecordSize;
      const auto* first = std::launder(reinterpret_cast<const Data*>(buffer_.get() + pos_));
      pos_ += count * kRecordSize;
      return {first, count};
    } else {
      const Data* record = next();
      return record != nullptr ? std::span<const Data>(record, 1) : std::span<const Data>();
    }
  }
  // As nextRecords(), but where the reader holds no whole record read
  // before, the records are read straight into `room` (the store's room for
  // them, aligned for records: a loading then places them where they lie)
  // and lie at its start, after the piece of a record the last read ended
  // with: at most as many as it holds, and not the piece of a record that
  // this read may end with, which the reader keeps for the next call.
  std::span<const Data> nextRecords(std::span<unsigned char> room) {
    if constexpr (std::endian::native == std::endian::little) {
      if (end_ - pos_ < kRecordSize && room.size() >= kRecordSize && !atEnd_ && !failed_) {
        return readInto(room);
      }
    }
    return nextRecords();
  }
  bool failed() const { return failed_; }
  void close();
  // The whole records the file held when it was opened, and its bytes.
  int64_t records() const { return records_; }
  uint64_t size() const { return size_; }

 private:
  bool refill();
  std::span<const Data> readInto(std::span<unsigned char> room);

  FileSystem& files_;
  FileHandle file_ = kNoFile;
  int64_t records_ = 0;
  uint64_t size_ = 0;
  // Left uninitialised: a page of it is first touched by the read that
  // fills it, and a small file touches only the pages it needs.
  std::unique_ptr<unsigned char[]> buffer_;
  size_t pos_ = 0;
  size_t end_ = 0;
  bool failed_ = false;
  bool atEnd_ = false;
  Data decoded_{};  // the record, where the block's bytes are not one
};

}  // namespace mis
