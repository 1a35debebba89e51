// The zip format written plainly: local headers, the central directory, its end.
#include "support/zip_bytes.h"

#include <zlib.h>

#include <stdexcept>

namespace mis::test {
namespace {

// Appends the low 16 bits of value, low byte first whatever the host's byte order, so 0x0021 goes
// out as 21 00.
void put16(std::string& out, uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

void put32(std::string& out, uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

// Raw deflate, as zip holds it.
std::string deflated(const std::string& data) {
  z_stream stream{};
  // Negative window bits leave out zlib's own header and trailer; the zip headers carry the CRC
  // and sizes instead.
  if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2");
  }
  // The bound is the worst case for this stream's settings, so one Z_FINISH call has room to
  // finish.
  std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  int status = deflate(&stream, Z_FINISH);
  // The length is read before deflateEnd, and the status checked after it, so a throw leaks no
  // zlib state.
  out.resize(stream.total_out);
  deflateEnd(&stream);
  if (status != Z_STREAM_END) throw std::runtime_error("deflate");
  return out;
}

}  // namespace

std::string zipBytes(const std::vector<ZipEntry>& entries) {
  std::string out;
  std::string directory;
  for (const ZipEntry& entry : entries) {
    std::string body = entry.deflated ? deflated(entry.data) : entry.data;
    // The CRC covers the uncompressed data, even when body is deflated.
    uint32_t crc = entry.crc.value_or(
        static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(entry.data.data()),
                                    static_cast<uInt>(entry.data.size()))));
    uint32_t size = entry.declaredSize.value_or(static_cast<uint32_t>(entry.data.size()));
    // Both headers hold this run of fields in the same order, so an overridden size or CRC appears
    // alike in each.
    auto common = [&](std::string& header) {
      put16(header, 20);  // version needed
      put16(header, entry.flags);
      put16(header, entry.deflated ? 8 : 0);
      put16(header, 0);     // time
      // Month 1 shifted left by 5, plus day 1, with year 0 meaning 1980.
      put16(header, 0x21);  // date: 1980-01-01
      put32(header, crc);
      put32(header, static_cast<uint32_t>(body.size()));
      put32(header, size);
      put16(header, static_cast<uint32_t>(entry.name.size()));
      put16(header, 0);  // extra field
    };
    // Taken before the local header is appended, since the directory must point at its signature.
    // After a first stored entry named "a" with 3 bytes, the next offset is 30 + 1 + 3 = 34.
    uint32_t offset = static_cast<uint32_t>(out.size());
    put32(out, 0x04034B50);
    common(out);
    out += entry.name;
    out += body;

    put32(directory, 0x02014B50);
    put16(directory, 20);  // made by
    common(directory);
    put16(directory, 0);  // comment
    put16(directory, 0);  // disk
    put16(directory, 0);  // internal attributes
    put32(directory, 0);  // external attributes
    put32(directory, offset);
    directory += entry.name;
  }
  uint32_t directoryOffset = static_cast<uint32_t>(out.size());
  out += directory;
  put32(out, 0x06054B50);
  put16(out, 0);
  put16(out, 0);
  // Entries on this disk, then in total: equal, as there is one disk. With no entries, the archive
  // is just this 22-byte end record.
  put16(out, static_cast<uint32_t>(entries.size()));
  put16(out, static_cast<uint32_t>(entries.size()));
  put32(out, static_cast<uint32_t>(directory.size()));
  put32(out, directoryOffset);
  put16(out, 0);
  return out;
}

}  // namespace mis::test
