// Record encoding and the record line.
#include "records/record.h"

#include <cstdint>
#include <cstring>

namespace mis {

// Converts records between the file's 28 bytes and Data, and writes their display lines. Numbers
// are put together by shifts, so the machine's byte order does not matter; text fields are copied
// whole, so bytes after the zero byte survive a round trip.
void decodeData(const unsigned char* b, Data& d) {
  d.iSerial = static_cast<int32_t>(uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 |
                                   uint32_t{b[3]} << 24);
  std::memcpy(d.sStuNum, b + 4, sizeof d.sStuNum);
  std::memcpy(d.sStuName, b + 15, sizeof d.sStuName);
  d.bGender = b[25];
  // Through uint16_t to get the sign back: 0x9C 0xFF is 65436, which becomes -100.
  d.siCScore = static_cast<int16_t>(static_cast<uint16_t>(b[26] | b[27] << 8));
}

void encodeData(const Data& d, unsigned char* b) {
  auto serial = static_cast<uint32_t>(d.iSerial);
  b[0] = static_cast<unsigned char>(serial);
  b[1] = static_cast<unsigned char>(serial >> 8);
  b[2] = static_cast<unsigned char>(serial >> 16);
  b[3] = static_cast<unsigned char>(serial >> 24);
  std::memcpy(b + 4, d.sStuNum, sizeof d.sStuNum);
  std::memcpy(b + 15, d.sStuName, sizeof d.sStuName);
  b[25] = d.bGender;
  auto score = static_cast<uint16_t>(d.siCScore);
  b[26] = static_cast<unsigned char>(score);
  b[27] = static_cast<unsigned char>(score >> 8);
}

size_t formatRecordLine(const Data& d, char* out) {
  return formatRecordLine(d, out, [](std::string_view text, char* p) {
    return std::copy(text.begin(), text.end(), p);
  });
}

size_t formatScreenLine(const Data& record, char* out, ShownAs as) {
  // Same layout as the export's line; only the two text fields pass through putShownText.
  return formatRecordLine(
      record, out, [as](std::string_view text, char* p) { return putShownText(text, p, as); });
}

}  // namespace mis
