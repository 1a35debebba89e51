// Text of a code page as UTF-16 and back, with the code page functions.
#include "platform/wide_windows.h"

#include <windows.h>

namespace mis {

std::optional<std::wstring> toWide(unsigned cp, std::string_view bytes, bool strict) {
  if (bytes.empty()) return std::wstring();
  DWORD flags = strict ? MB_ERR_INVALID_CHARS : 0;
  int size = static_cast<int>(bytes.size());
  int n = MultiByteToWideChar(cp, flags, bytes.data(), size, nullptr, 0);
  if (n <= 0) return std::nullopt;
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(cp, flags, bytes.data(), size, wide.data(), n);
  return wide;
}

std::optional<std::string> fromWide(unsigned cp, std::wstring_view wide, bool strict) {
  if (wide.empty()) return std::string();
  // Only a strict conversion asks whether a default was used. UTF-8 and
  // GB18030 (54936), which hold every character, refuse the question.
  bool ask = strict && cp != CP_UTF8 && cp != 54936;
  DWORD flags = ask ? WC_NO_BEST_FIT_CHARS : 0;
  BOOL usedDefault = FALSE;
  BOOL* used = ask ? &usedDefault : nullptr;
  int size = static_cast<int>(wide.size());
  int n = WideCharToMultiByte(cp, flags, wide.data(), size, nullptr, 0, nullptr, used);
  if (n <= 0 || (strict && usedDefault)) return std::nullopt;
  std::string bytes(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(cp, flags, wide.data(), size, bytes.data(), n, nullptr, nullptr);
  return bytes;
}

}  // namespace mis
