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
  info_ = {};
  if (name.empty() || name.find('\0') != std::string::npos) return false;
  if (!buffer_) buffer_.reset(new unsigned char[kBlock]);
  FileHandle file = files_.openToRead(name);
  if (file == kNoFile) return false;
  std::optional<FileInfo> info = files_.stat(file);
  if (!info || info->kind != FileKind::Regular) {
    files_.close(file);
    return false;
  }
  file_ = file;
  info_ = *info;
  return true;
}

bool DataFileReader::next(Data& record) {
  if (end_ - pos_ < kRecordSize && !refill()) return false;
  decodeData(buffer_.get() + pos_, record);
  pos_ += kRecordSize;
  return true;
}

void DataFileReader::close() {
  if (file_ != kNoFile) files_.close(file_);
  file_ = kNoFile;
}

bool DataFileReader::refill() {
  // Keep the unread piece of a record at the front, then read behind it.
  std::memmove(buffer_.get(), buffer_.get() + pos_, end_ - pos_);
  end_ -= pos_;
  pos_ = 0;
  while (end_ < kRecordSize && !atEnd_) {
    long n = files_.read(file_, buffer_.get() + end_, kBlock - end_);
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
