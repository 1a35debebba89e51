// Text of one character set converted to another, by the system: iconv on
// POSIX (conversion_posix.cpp), the code page functions on Windows
// (conversion_windows.cpp).
#pragma once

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
