// Reading a data file, record by record, in large blocks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "records/file_system.h"
#include "records/record.h"

namespace mis {

class DataFileReader {
 public:
  enum class Status { Record, End, Error };

  explicit DataFileReader(FileSystem& files) : files_(files) {}
  ~DataFileReader();
  DataFileReader(const DataFileReader&) = delete;
  DataFileReader& operator=(const DataFileReader&) = delete;

  // Opens a regular file for reading. Anything else (no such file, a folder,
  // a device, a pipe) cannot serve as a data file: a device could feed
  // records without end and a pipe could block the dialog forever.
  bool open(const std::string& name);
  // The next whole record; a trailing piece shorter than a record is End.
  Status next(Data& record) {
    if (end_ - pos_ < kRecordSize && !refill()) return failed_ ? Status::Error : Status::End;
    decodeData(buffer_.get() + pos_, record);
    pos_ += kRecordSize;
    return Status::Record;
  }
  void close();
  // The whole records the file held when it was opened.
  int64_t records() const { return records_; }

 private:
  bool refill();

  FileSystem& files_;
  FileHandle file_ = kNoFile;
  int64_t records_ = 0;
  // Left uninitialised: a page of it is first touched by the read that
  // fills it, and a small file touches only the pages it needs.
  std::unique_ptr<unsigned char[]> buffer_;
  size_t pos_ = 0;
  size_t end_ = 0;
  bool failed_ = false;
  bool atEnd_ = false;
};

}  // namespace mis
