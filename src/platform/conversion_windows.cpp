// Conversions through UTF-16 with the code page functions of Windows.
#include "platform/conversion.h"

#include <windows.h>

#include "platform/wide_windows.h"

namespace mis {

Conversion::Conversion(Charset to, Charset from) : to_(to), from_(from) {}

Conversion::~Conversion() = default;

bool Conversion::ok() const { return IsValidCodePage(to_) != 0 && IsValidCodePage(from_) != 0; }

std::optional<std::string> Conversion::convert(std::string_view text) const {
  std::optional<std::wstring> wide = toWide(from_, text, true);
  if (!wide) return std::nullopt;
  return fromWide(to_, *wide, true);
}

}  // namespace mis
