// Text of a Windows code page as UTF-16 and back: the one place where the
// program's bytes meet the wide functions of Windows (console input, file
// names, conversions between code pages).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mis {

// Text of code page `cp` as UTF-16, and back. With `strict`, nullopt for
// bytes that are no text there, or for a character the code page lacks;
// otherwise such bytes become U+FFFD and such characters "?".
std::optional<std::wstring> toWide(unsigned cp, std::string_view bytes, bool strict);
std::optional<std::string> fromWide(unsigned cp, std::wstring_view wide, bool strict);

}  // namespace mis
