#include "records/data_file.h"

#include <cstring>

namespace mis {

namespace {
constexpr size_t kBlock = 1 << 18;
}

DataFileReader::~DataFileReader() { close(); }

bool DataFileReader::open(const std::string& name) {
  close();
  pos_ = end_ = 0;
  failed_ = atEnd_ = false;
  if (name.empty() || name.find('\0') != std::string::npos) return false;
  fd_ = openRegularFile(name);
  if (fd_ < 0) return false;
  if (buffer_.empty()) buffer_.resize(kBlock);
  return true;
}

bool DataFileReader::refill() {
  // Keep the unread piece of a record at the front, then read behind it.
  std::memmove(buffer_.data(), buffer_.data() + pos_, end_ - pos_);
  end_ -= pos_;
  pos_ = 0;
  while (end_ < kRecordSize && !atEnd_) {
    long n = readSome(buffer_.data() + end_, buffer_.size() - end_);
    if (n < 0) {
      failed_ = true;
      return false;
    }
    if (n == 0) atEnd_ = true;
    end_ += static_cast<size_t>(n);
  }
  return end_ >= kRecordSize;
}

DataFileReader::Status DataFileReader::next(Data& record) {
  if (end_ - pos_ < kRecordSize && !refill()) return failed_ ? Status::Error : Status::End;
  record = decodeData(buffer_.data() + pos_);
  pos_ += kRecordSize;
  return Status::Record;
}

}  // namespace mis
