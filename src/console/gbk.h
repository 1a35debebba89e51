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

}  // namespace mis
