// Record encoding and the record line.
#include "records/record.h"

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace mis {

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

}  // namespace mis
