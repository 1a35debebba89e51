// UTF-8 as the program checks it: the text of CSV files, and of names and
// fields on their way to a terminal.
#pragma once

#include <cstddef>
#include <string_view>

namespace mis {

// The length of the valid UTF-8 character at the start of `text` (1 to 4
// bytes; no overlong form, surrogate or code point past U+10FFFF), or 0.
size_t utf8CharLength(std::string_view text);
bool isUtf8(std::string_view text);

// Whether `a` and `b` are the same text but for the case of ASCII letters
// (a header's "Name", a sheet's name typed as "notes").
bool equalsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace mis
