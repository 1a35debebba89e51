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

std::string_view fieldText(const char* field, size_t width) {
  const void* zero = std::memchr(field, '\0', width);
  return {field, zero ? static_cast<size_t>(static_cast<const char*>(zero) - field) : width};
}

namespace {

// The index of the first zero byte of the eight at `p`, or 8. Of the bits
// the expression sets, the lowest marks the first zero byte: a borrow only
// marks bytes after one.
size_t firstZero(const char* p) {
  uint64_t w;
  std::memcpy(&w, p, sizeof w);
  uint64_t zeros = (w - 0x0101010101010101) & ~w & 0x8080808080808080;
  return zeros != 0 ? static_cast<size_t>(std::countr_zero(zeros)) / 8 : 8;
}

// Copies a text field of 9 to 16 bytes whole, then moves past its text, so
// that a line costs two word reads per field instead of a search and a copy
// of unknown length. The out buffer has room for the whole field.
template <size_t N>
char* putField(char* p, const char (&field)[N]) {
  static_assert(N > 8 && N <= 16);
  std::memcpy(p, field, N);
  if constexpr (std::endian::native != std::endian::little) {
    return p + fieldText(field).size();
  } else {
    size_t n = firstZero(field);
    // No zero in the first eight bytes: look in the last eight.
    if (n == 8) n = N - 8 + firstZero(field + (N - 8));
    return p + n;
  }
}

}  // namespace

size_t formatRecordLine(const Data& d, char* out) {
  char* p = out;
  p = std::to_chars(p, out + kRecordLineMax, d.iSerial).ptr;
  *p++ = kColumnSeparator;
  p = putField(p, d.sStuNum);
  *p++ = kColumnSeparator;
  p = putField(p, d.sStuName);
  *p++ = kColumnSeparator;
  std::memcpy(p, d.bGender ? kMaleLabel.data() : kFemaleLabel.data(), 3);
  p = std::to_chars(p + 3, out + kRecordLineMax, d.siCScore).ptr;
  *p++ = '\n';
  return static_cast<size_t>(p - out);
}

}  // namespace mis
