// GBK and UTF-8 through UTF-16 with the Windows API: code page 936 is GBK.
#include "records/utf8_text.h"

#include <windows.h>

#include "records/file_name_windows.h"

namespace mis {

namespace {

constexpr UINT kGbk = 936;

// UTF-16 as code page `cp`; nullopt for a character the code page lacks
// (asked only of GBK: UTF-8 holds every one and refuses the question).
std::optional<std::string> fromWide(UINT cp, std::wstring_view wide) {
  if (wide.empty()) return std::string();
  bool ask = cp != CP_UTF8;
  DWORD flags = ask ? WC_NO_BEST_FIT_CHARS : 0;
  BOOL usedDefault = FALSE;
  int size = static_cast<int>(wide.size());
  int n = WideCharToMultiByte(cp, flags, wide.data(), size, nullptr, 0, nullptr,
                              ask ? &usedDefault : nullptr);
  if (n <= 0 || usedDefault) return std::nullopt;
  std::string bytes(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(cp, flags, wide.data(), size, bytes.data(), n, nullptr, nullptr);
  return bytes;
}

}  // namespace

struct GbkUtf8::Handles {};

GbkUtf8::GbkUtf8() = default;
GbkUtf8::~GbkUtf8() = default;

bool GbkUtf8::ok() const { return IsValidCodePage(kGbk) != 0; }

std::optional<std::string> GbkUtf8::convertToUtf8(std::string_view gbk) const {
  std::optional<std::wstring> wide = wideText(kGbk, gbk);
  if (!wide) return std::nullopt;
  return fromWide(CP_UTF8, *wide);
}

std::optional<std::string> GbkUtf8::toGbk(std::string_view utf8) const {
  std::optional<std::wstring> wide = wideText(CP_UTF8, utf8);
  if (!wide) return std::nullopt;
  return fromWide(kGbk, *wide);
}

}  // namespace mis
