// Record text (GBK) as UTF-8 and back, whatever the locale: a CSV file is
// always UTF-8, while the records and the data file stay GBK. The GBK
// module's conversions do it (console/gbk.h).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "console/gbk.h"
#include "console/utf8.h"

namespace mis {

class GbkUtf8 {
 public:
  // False when this system cannot convert between GBK and UTF-8 at all.
  bool ok() const { return toUtf8_.ok() && toGbk_.ok(); }

  struct Converted {
    std::string text;
    bool exact = true;  // false when some bytes were no GBK text
  };
  // GBK text as UTF-8; a byte that is no GBK text, or a pair that names no
  // character, becomes one "?" for each of its bytes.
  Converted toUtf8(std::string_view gbk) const;

  // UTF-8 text (valid, see isUtf8) as GBK; nullopt when GBK cannot hold one
  // of its characters.
  std::optional<std::string> toGbk(std::string_view utf8) const { return toGbk_.convert(utf8); }

 private:
  Conversion toUtf8_{kUtf8Charset, kGbkCharset};
  Conversion toGbk_{kGbkCharset, kUtf8Charset};
};

}  // namespace mis
