// minizip reads the archive through callbacks over the bytes in memory, so
// that nothing of a workbook touches the file system twice.
#include "records/zip_archive.h"

#include <unzip.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <new>

namespace mis {
namespace {

voidpf ZCALLBACK memoryOpen(voidpf opaque, const void*, int) { return opaque; }

uLong ZCALLBACK memoryRead(voidpf, voidpf stream, void* buffer, uLong size) {
  auto& memory = *static_cast<ZipMemory*>(stream);
  if (memory.position >= memory.bytes.size()) return 0;
  uint64_t left = memory.bytes.size() - memory.position;
  uLong count = static_cast<uLong>(std::min<uint64_t>(size, left));
  std::memcpy(buffer, memory.bytes.data() + memory.position, count);
  memory.position += count;
  return count;
}

uLong ZCALLBACK memoryWrite(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK memoryTell(voidpf, voidpf stream) {
  return static_cast<ZipMemory*>(stream)->position;
}

long ZCALLBACK memorySeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto& memory = *static_cast<ZipMemory*>(stream);
  uint64_t base = 0;
  if (origin == ZLIB_FILEFUNC_SEEK_CUR) {
    base = memory.position;
  } else if (origin == ZLIB_FILEFUNC_SEEK_END) {
    base = memory.bytes.size();
  } else if (origin != ZLIB_FILEFUNC_SEEK_SET) {
    return -1;
  }
  if (offset > memory.bytes.size() || base > memory.bytes.size() - offset) return -1;
  memory.position = base + offset;
  return 0;
}

int ZCALLBACK memoryClose(voidpf, voidpf) { return 0; }
int ZCALLBACK memoryError(voidpf, voidpf) { return 0; }

unzFile asZip(void* zip) { return static_cast<unzFile>(zip); }

}  // namespace

ZipArchive::ZipArchive(std::string_view bytes, const ZipLimits& limits)
    : memory_{bytes, 0}, limits_(limits) {
  zlib_filefunc64_def functions{};
  functions.zopen64_file = memoryOpen;
  functions.zread_file = memoryRead;
  functions.zwrite_file = memoryWrite;
  functions.ztell64_file = memoryTell;
  functions.zseek64_file = memorySeek;
  functions.zclose_file = memoryClose;
  functions.zerror_file = memoryError;
  functions.opaque = &memory_;
  zip_ = unzOpen2_64("", &functions);
  // minizip says no more than "no zip" where it had no memory for its few
  // bytes of state: where a little memory cannot be had either, that is why.
  if (zip_ == nullptr) {
    void* probe = std::malloc(4096);
    if (probe == nullptr) throw std::bad_alloc();
    std::free(probe);
  }
}

ZipArchive::~ZipArchive() {
  if (zip_ != nullptr) unzClose(asZip(zip_));
}

bool ZipArchive::has(std::string_view name) {
  if (zip_ == nullptr) return false;
  std::string wanted(name);
  return unzLocateFile(asZip(zip_), wanted.c_str(), 2) == UNZ_OK;
}

ZipStatus ZipArchive::read(std::string_view name,
                           const std::function<bool(std::string_view)>& take) {
  if (zip_ == nullptr) return ZipStatus::Damaged;
  std::string wanted(name);
  unzFile zip = asZip(zip_);
  if (unzLocateFile(zip, wanted.c_str(), 2) != UNZ_OK) return ZipStatus::Missing;
  unz_file_info64 info{};
  if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
    return ZipStatus::Damaged;
  }
  if (info.flag & 1) return ZipStatus::Encrypted;
  // What the entry declares is checked before anything is inflated; minizip
  // then inflates no more than that, and what falls short fails the CRC.
  if (info.uncompressed_size > limits_.entryBytes ||
      info.uncompressed_size > limits_.totalBytes - std::min(inflated_, limits_.totalBytes)) {
    return ZipStatus::TooLarge;
  }
  int opened = unzOpenCurrentFile(zip);
  // No memory for the inflater's state is no damage (UNZ_INTERNALERROR is
  // what minizip says when its own allocation fails).
  if (opened == Z_MEM_ERROR || opened == UNZ_INTERNALERROR) throw std::bad_alloc();
  if (opened != UNZ_OK) return ZipStatus::Damaged;
  std::array<char, 65536> piece;
  uint64_t got = 0;
  ZipStatus status = ZipStatus::Read;
  for (;;) {
    int count = unzReadCurrentFile(zip, piece.data(), static_cast<unsigned>(piece.size()));
    if (count == Z_MEM_ERROR) throw std::bad_alloc();  // the archive closes the entry
    if (count < 0) {
      status = ZipStatus::Damaged;
      break;
    }
    if (count == 0) break;
    got += static_cast<uint64_t>(count);
    inflated_ += static_cast<uint64_t>(count);
    if (got > info.uncompressed_size) {
      status = ZipStatus::Damaged;
      break;
    }
    if (!take(std::string_view(piece.data(), static_cast<size_t>(count)))) {
      status = ZipStatus::Stopped;
      break;
    }
  }
  if (status == ZipStatus::Read && got != info.uncompressed_size) status = ZipStatus::Damaged;
  int closed = unzCloseCurrentFile(zip);
  if (status == ZipStatus::Read && closed != UNZ_OK) status = ZipStatus::Damaged;
  return status;
}

ZipStatus ZipArchive::readAll(std::string_view name, std::string& bytes, size_t most) {
  bytes.clear();
  bool tooLarge = false;
  ZipStatus status = read(name, [&](std::string_view piece) {
    if (piece.size() > most - bytes.size()) {
      tooLarge = true;
      return false;
    }
    bytes.append(piece);
    return true;
  });
  return tooLarge ? ZipStatus::TooLarge : status;
}

}  // namespace mis
