// GBK, the code page of the records' text: how its bytes pair into
// characters, record text as a terminal may be given it, and the one way
// text is converted between character sets (the console's code page, the
// CSV files' UTF-8), by the system (platform/conversion.h).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/conversion.h"

namespace mis {

// Whether `c` can begin a character of two bytes.
inline bool isGbkLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// How many bytes at the start of `gbk` a GBK reader takes as one character:
// a lead byte (0x81 to 0xFE) and a trail byte (0x40 to 0xFE, not 0x7F), or a
// single byte; 0 for no text. Inline, as the screen's filter asks it of
// every byte of a name that is no printable ASCII.
inline size_t gbkCharLength(std::string_view gbk) {
  if (gbk.size() < 2) return gbk.size();
  auto trail = static_cast<unsigned char>(gbk[1]);
  bool pair = isGbkLead(static_cast<unsigned char>(gbk[0])) && trail >= 0x40 && trail <= 0xFE &&
              trail != 0x7F;
  return pair ? 2 : 1;
}

}  // namespace mis
