// GBK, the code page of the records' text: how its bytes pair into
// characters, record text as a terminal may be given it, and the one way
// text is converted between character sets (the console's code page, the
// CSV files' UTF-8), by the system: iconv on POSIX (gbk_posix.cpp), the code
// page functions on Windows (gbk_windows.cpp).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#ifndef _WIN32
#include <iconv.h>
#endif

namespace mis {

#ifdef _WIN32
using Charset = unsigned;  // a code page
inline constexpr Charset kGbkCharset = 936;
inline constexpr Charset kUtf8Charset = 65001;
#else
using Charset = const char*;  // a character set as iconv names it
inline constexpr Charset kGbkCharset = "GBK";
inline constexpr Charset kUtf8Charset = "UTF-8";
#endif

// Whether `c` can begin a character of two bytes.
inline bool isGbkLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// How many bytes at the start of `gbk` a GBK reader takes as one character:
// a lead byte (0x81 to 0xFE) and a trail byte (0x40 to 0xFE, not 0x7F), or a
// single byte; 0 for no text.
size_t gbkCharLength(std::string_view gbk);

// Record text as the screen shows it, written at `out`, which has room for
// one byte for each of its bytes; returns the end of what was written.
// Printable ASCII and whole GBK characters stay as they are, and so, where
// the console converts GBK for its terminal (`converted`), does 0x80, code
// page 936's euro sign (a typed one is stored so), which the conversion then
// shows as the terminal's set has it. Every other byte, a control byte above
// all, becomes "?": text from a file may hold bytes a terminal would take as
// commands (retitle, clear, answer back), and where bytes pass unconverted a
// lone 0x80 may be one.
char* putScreenText(std::string_view text, char* out, bool converted);

// Text of the set `from` as text of the set `to`.
class Conversion {
 public:
  Conversion(Charset to, Charset from);
  ~Conversion();
  Conversion(const Conversion&) = delete;
  Conversion& operator=(const Conversion&) = delete;

  // False when the system cannot convert between the two sets at all.
  bool ok() const;
  // The whole of `text` converted; nullopt when a byte of it is no text of
  // its set, a character of it has no place in the other set, or it ends in
  // the middle of a character.
  std::optional<std::string> convert(std::string_view text) const;

 private:
#ifdef _WIN32
  Charset to_;
  Charset from_;
#else
  iconv_t cd_;
#endif
};

}  // namespace mis
