// The student record, the data file's record layout, and the one-line record
// display that every listing and the text export use.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/terminal_text.h"

namespace mis {

// One student record: a record of the data file and a slot of the
// sequential table. The data file is a plain sequence of these records in
// store order, with no header, count or trailer:
//
//   offset  size  field      contents
//        0     4  iSerial    serial number, signed, little-endian
//        4    11  sStuNum    student number, at most 10 bytes and a zero byte
//       15    10  sStuName   name (GBK), at most 9 bytes and a zero byte
//       25     1  bGender    non-zero: male, 0: female
//       26     2  siCScore   score, signed, little-endian
//
// Bytes after a text field's zero byte mean nothing, but a record keeps all
// 28 bytes as loaded, and a field without a zero byte is shown as its bytes
// up to the width.
struct Data {
  int32_t iSerial;
  char sStuNum[11];
  char sStuName[10];
  uint8_t bGender;
  int16_t siCScore;
};
static_assert(sizeof(Data) == 28, "a record is 28 bytes in memory and on disk");
static_assert(offsetof(Data, sStuNum) == 4 && offsetof(Data, sStuName) == 15 &&
                  offsetof(Data, bGender) == 25 && offsetof(Data, siCScore) == 26,
              "the fields lie where the file has them");

inline constexpr size_t kRecordSize = 28;
// The scores the entry dialog takes (a file may hold any).
inline constexpr int16_t kLowestScore = 0;
inline constexpr int16_t kHighestScore = 100;
inline constexpr size_t kStuNumLength = sizeof(Data::sStuNum) - 1;
inline constexpr size_t kStuNameLength = sizeof(Data::sStuName) - 1;

// The gender labels in GBK ("男" and "女"), each with its tab.
inline constexpr std::string_view kMaleLabel = "\xC4\xD0\t";
inline constexpr std::string_view kFemaleLabel = "\xC5\xAE\t";

// A record from its 28 bytes in the file, and back.
void decodeData(const unsigned char* bytes, Data& record);
inline Data decodeData(const unsigned char* bytes) {
  Data record;
  decodeData(bytes, record);
  return record;
}
void encodeData(const Data& record, unsigned char* bytes);

// The text of a field: its bytes up to the zero byte, or all of them.
inline std::string_view fieldText(const char* field, size_t width) {
  size_t length = 0;
  while (length < width && field[length] != '\0') ++length;
  return {field, length};
}
template <size_t N>
std::string_view fieldText(const char (&field)[N]) {
  return fieldText(field, N);
}

// Whether a field's text equals `text`; the same as fieldText(field) == text,
// without measuring the field first (a text with a zero byte equals none). Searches
// call it for every record, and most fields differ in length or early on.
template <size_t N>
bool fieldEquals(const char (&field)[N], std::string_view text) {
  if (text.size() > N || (text.size() < N && field[text.size()] != '\0')) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (field[i] != text[i] || text[i] == '\0') return false;
  }
  return true;
}

// Writes `text` (at most the field's width less one) and zero-fills the rest.
template <size_t N>
void setField(char (&field)[N], std::string_view text) {
  size_t n = text.size() < N ? text.size() : N - 1;
  for (size_t i = 0; i < N; ++i) field[i] = i < n ? text[i] : '\0';
}

// Serials move by one at every insertion and deletion; they wrap instead of
// overflowing when a file carries extreme values.
inline int32_t shiftSerial(int32_t serial, int32_t delta) {
  return static_cast<int32_t>(static_cast<uint32_t>(serial) + static_cast<uint32_t>(delta));
}

// The record line: serial, number, name, gender label and score, tab
// separated, ending with a line feed, written at `out` (room for
// kRecordLineMax bytes); returns its length. `putText(text, out)` writes the
// text of a field at `out`, at most one byte for each of its bytes, and
// returns the end: the text export keeps the bytes, the screen shows them as
// screen text.
inline constexpr size_t kRecordLineMax = 64;
inline constexpr char kColumnSeparator = '\t';
template <class PutText>
size_t formatRecordLine(const Data& d, char* out, PutText putText) {
  // A serial takes at most 11 characters, a score 6.
  char* p = std::to_chars(out, out + 11, d.iSerial).ptr;
  *p++ = kColumnSeparator;
  p = putText(fieldText(d.sStuNum), p);
  *p++ = kColumnSeparator;
  p = putText(fieldText(d.sStuName), p);
  *p++ = kColumnSeparator;
  std::string_view label = d.bGender ? kMaleLabel : kFemaleLabel;
  p = std::copy(label.begin(), label.end(), p);
  p = std::to_chars(p, p + 6, d.siCScore).ptr;
  *p++ = '\n';
  return static_cast<size_t>(p - out);
}
// The record line with the fields' bytes as they are, as the text export
// writes it.
size_t formatRecordLine(const Data& record, char* out);
// The record line as the screen shows it, its fields shown `as` the screen
// takes record text (terminal_text.h): a data file may come from anyone,
// and no byte of it may reach the terminal as a command.
size_t formatScreenLine(const Data& record, char* out, ShownAs as);

}  // namespace mis
