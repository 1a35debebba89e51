#include "records/data_file.h"

#include <cstring>

namespace mis {

namespace {
// A block is read at a time; each page of it costs a fault at its first touch.
constexpr size_t kBlock = 1 << 16;
}  // namespace

DataFileReader::~DataFileReader() { close(); }

bool DataFileReader::open(const std::string& name) {
  close();
  pos_ = end_ = 0;
  failed_ = atEnd_ = false;
  records_ = 0;
  if (name.empty() || name.find('\0') != std::string::npos) return false;
  int64_t size = 0;
  fd_ = openRegularFile(name, size);
  if (fd_ < 0) return false;
  records_ = size / static_cast<int64_t>(kRecordSize);
  if (!buffer_) buffer_.reset(new unsigned char[kBlock]);
  return true;
}

bool DataFileReader::refill() {
  // Keep the unread piece of a record at the front, then read behind it.
  std::memmove(buffer_.get(), buffer_.get() + pos_, end_ - pos_);
  end_ -= pos_;
  pos_ = 0;
  while (end_ < kRecordSize && !atEnd_) {
    long n = readSome(buffer_.get() + end_, kBlock - end_);
    if (n < 0) {
      failed_ = true;
      return false;
    }
    if (n == 0) atEnd_ = true;
    end_ += static_cast<size_t>(n);
  }
  return end_ >= kRecordSize;
}

}  // namespace mis
