// A zip archive held in memory, the container of an .xlsx or .ods workbook,
// read through minizip. What an entry inflates to is bounded, per entry and
// over all entries read, and must be what the archive declares: a zip bomb
// or a damaged archive is a result, never a long wait or a large allocation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace mis {

struct ZipLimits {
  uint64_t entryBytes = uint64_t{256} << 20;  // inflated, any one entry
  uint64_t totalBytes = uint64_t{512} << 20;  // inflated, all entries read together
};

enum class ZipStatus {
  Read,
  Missing,    // no entry of that name
  Damaged,    // the archive or the entry cannot be read, or is not what it declares
  Encrypted,  // the entry has a zip password
  TooLarge,   // the entry, or all entries read so far, inflate beyond the limits
  Stopped,    // the reader of the bytes stopped early
};

// The bytes and where minizip reads in them.
struct ZipMemory {
  std::string_view bytes;
  uint64_t position = 0;
};

class ZipArchive {
 public:
  // Reads the central directory of `bytes`, which must outlive the archive;
  // open() is false where there is none (not a zip, or cut short).
  ZipArchive(std::string_view bytes, const ZipLimits& limits);
  // A temporary string would be gone before the first read.
  ZipArchive(std::string&& bytes, const ZipLimits& limits) = delete;
  ~ZipArchive();
  ZipArchive(const ZipArchive&) = delete;
  ZipArchive& operator=(const ZipArchive&) = delete;

  bool open() const { return zip_ != nullptr; }
  // Whether an entry of that name exists (ASCII case ignored, as workbooks'
  // part names are).
  bool has(std::string_view name);
  // Inflates the entry piece by piece into `take`, which returns false to
  // stop; a piece is at most 64 KiB. Every byte counts against the limits.
  ZipStatus read(std::string_view name, const std::function<bool(std::string_view)>& take);
  // The whole entry, at most `most` bytes (TooLarge beyond).
  ZipStatus readAll(std::string_view name, std::string& bytes, size_t most);

 private:
  ZipMemory memory_;
  ZipLimits limits_;
  uint64_t inflated_ = 0;
  void* zip_ = nullptr;
};

}  // namespace mis
