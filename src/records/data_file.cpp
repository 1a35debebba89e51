#include "records/data_file.h"

#include <algorithm>
#include <cstring>

namespace mis {

namespace {
// Large files are read in blocks of this size; a smaller file in one piece
// (and a little more, should it grow meanwhile).
constexpr size_t kBlock = 1 << 18;
constexpr size_t kSmallest = 1 << 12;
}  // namespace

DataFileReader::~DataFileReader() { close(); }

bool DataFileReader::open(const std::string& name) {
  close();
  pos_ = end_ = 0;
  failed_ = atEnd_ = false;
  if (name.empty() || name.find('\0') != std::string::npos) return false;
  FileHandle file = files_.openToRead(name);
  if (file == kNoFile) return false;
  std::optional<FileInfo> info = files_.stat(file);
  if (!info || info->kind != FileKind::Regular) {
    files_.close(file);
    return false;
  }
  file_ = file;
  size_t want =
      info->size >= kBlock ? kBlock : std::max(kSmallest, 2 * static_cast<size_t>(info->size));
  if (size_ < want) {
    buffer_.reset();
    size_ = 0;
    buffer_.reset(new unsigned char[want]);  // on failure the destructor closes the file
    size_ = want;
  }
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
    long n = files_.read(file_, buffer_.get() + end_, size_ - end_);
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
  record = decodeData(buffer_.get() + pos_);
  pos_ += kRecordSize;
  return Status::Record;
}

}  // namespace mis
