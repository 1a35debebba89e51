// Reading a data file, record by record, in large blocks.
#pragma once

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
  Status next(Data& record);
  void close();

 private:
  bool refill();

  FileSystem& files_;
  FileHandle file_ = kNoFile;
  // As large as the file needs, up to a block; not cleared when made, as
  // only what was read is used.
  std::unique_ptr<unsigned char[]> buffer_;
  size_t size_ = 0;
  size_t pos_ = 0;
  size_t end_ = 0;
  bool failed_ = false;
  bool atEnd_ = false;
};

}  // namespace mis
