// Record encoding and the record line.
#include "records/record.h"

#include <charconv>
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

std::string_view fieldText(const char* field, size_t width) {
  const void* zero = std::memchr(field, '\0', width);
  return {field, zero ? static_cast<size_t>(static_cast<const char*>(zero) - field) : width};
}

size_t formatRecordLine(const Data& d, char* out) {
  char* p = out;
  p = std::to_chars(p, out + kRecordLineMax, d.iSerial).ptr;
  *p++ = '\t';
  for (std::string_view text : {fieldText(d.sStuNum), fieldText(d.sStuName)}) {
    std::memcpy(p, text.data(), text.size());
    p += text.size();
    *p++ = '\t';
  }
  std::string_view label = d.bGender ? kMaleLabel : kFemaleLabel;
  std::memcpy(p, label.data(), label.size());
  p += label.size();
  p = std::to_chars(p, out + kRecordLineMax, d.siCScore).ptr;
  *p++ = '\n';
  return static_cast<size_t>(p - out);
}

}  // namespace mis
