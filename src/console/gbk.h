// GBK, the code page of the records' text: how its bytes pair into
// characters, and record text as a terminal may be given it.
#pragma once

#include <cstddef>
#include <string_view>

namespace mis {

// How many bytes at the start of `gbk` a GBK reader takes as one character:
// a lead byte (0x81 to 0xFE) and a trail byte (0x40 to 0xFE, not 0x7F), or a
// single byte; 0 for no text.
size_t gbkCharLength(std::string_view gbk);

// Record text as the screen shows it, written at `out`, which has room for
// one byte for each of its bytes; returns the end of what was written.
// Printable ASCII and whole GBK characters stay as they are; every other
// byte, a control byte above all, becomes "?". Text from a file may hold
// bytes a terminal would take as commands (retitle, clear, answer back).
char* putScreenText(std::string_view text, char* out);

}  // namespace mis
