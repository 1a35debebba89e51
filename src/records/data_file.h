// Reading a data file, record by record, in large blocks.
#pragma once

#include <string>
#include <vector>

#include "records/record.h"

namespace mis {

class DataFileReader {
 public:
  enum class Status { Record, End, Error };

  DataFileReader() = default;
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
  // The system's part: a descriptor of `name` open for reading when it is a
  // regular file, else -1; one read from the open file (the bytes read, 0 at
  // its end, -1 on an error).
  static int openRegularFile(const std::string& name);
  long readSome(unsigned char* buffer, size_t size);

  int fd_ = -1;
  std::vector<unsigned char> buffer_;
  size_t pos_ = 0;
  size_t end_ = 0;
  bool failed_ = false;
  bool atEnd_ = false;
};

}  // namespace mis
