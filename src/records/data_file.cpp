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
  size_ = 0;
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
  size_ = info->size;
  records_ = static_cast<int64_t>(size_ / kRecordSize);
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

std::span<const Data> DataFileReader::readInto(std::span<unsigned char> room) {
  // The piece of a record that the last read ended with comes first.
  size_t piece = end_ - pos_;
  std::memcpy(room.data(), buffer_.get() + pos_, piece);
  long n = files_.read(file_, room.data() + piece, room.size() / kRecordSize * kRecordSize - piece);
  if (n <= 0) {
    failed_ = n < 0;
    atEnd_ = n == 0;  // the piece, if any, is the end
    return {};
  }
  size_t bytes = piece + static_cast<size_t>(n);
  size_t count = bytes / kRecordSize;
  // The piece of a record at the end goes to the front of the block, where
  // the next read goes on behind it.
  pos_ = 0;
  end_ = bytes % kRecordSize;
  std::memcpy(buffer_.get(), room.data() + count * kRecordSize, end_);
  if (count == 0) return nextRecords();
  static_assert(kRecordSize % alignof(Data) == 0);
  return {std::launder(reinterpret_cast<const Data*>(room.data())), count};
}

}  // namespace mis
