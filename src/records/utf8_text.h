// Record text (GBK) as UTF-8 and back, whatever the locale: a CSV file is
// always UTF-8, while the records and the data file stay GBK. glibc's iconv
// converts on POSIX, code page 936 of the Windows API on Windows.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace mis {

// The length of the valid UTF-8 character at the start of `text` (1 to 4
// bytes; no overlong form, surrogate or code point past U+10FFFF), or 0.
size_t utf8CharLength(std::string_view text);
bool isUtf8(std::string_view text);

class GbkUtf8 {
 public:
  GbkUtf8();
  ~GbkUtf8();
  GbkUtf8(const GbkUtf8&) = delete;
  GbkUtf8& operator=(const GbkUtf8&) = delete;

  // False when this system cannot convert between GBK and UTF-8 at all.
  bool ok() const;

  struct Converted {
    std::string text;
    bool exact = true;  // false when some bytes were no GBK text
  };
  // GBK text as UTF-8; a byte that is no GBK text, or a pair that names no
  // character, becomes one "?" for each of its bytes.
  Converted toUtf8(std::string_view gbk) const;

  // UTF-8 text (valid, see isUtf8) as GBK; nullopt when GBK cannot hold one
  // of its characters.
  std::optional<std::string> toGbk(std::string_view utf8) const;

 private:
  // The system's conversion of one piece; nullopt when it fails anywhere.
  std::optional<std::string> convertToUtf8(std::string_view gbk) const;

  struct Handles;
  std::unique_ptr<Handles> handles_;
};

}  // namespace mis
