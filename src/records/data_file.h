// Reading a data file, record by record, in large blocks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/file_system.h"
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
  // The next whole record into `record`; false at the end (a trailing piece
  // shorter than a record is the end) or when the file cannot be read
  // (failed()).
  bool next(Data& record);
  bool failed() const { return failed_; }
  void close();
  // The file's bytes when it was opened.
  uint64_t size() const { return info_.size; }
  // Which file it is.
  const FileInfo& info() const { return info_; }

 private:
  bool refill();

  FileSystem& files_;
  FileHandle file_ = kNoFile;
  FileInfo info_;
  std::unique_ptr<unsigned char[]> buffer_;
  size_t pos_ = 0;
  size_t end_ = 0;
  bool failed_ = false;
  bool atEnd_ = false;
};

}  // namespace mis
