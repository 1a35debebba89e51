#include "platform/file_name_windows.h"

#include <windows.h>

namespace mis {

namespace {
bool namesAreUtf8 = false;
}

void takeFileNamesAsUtf8() { namesAreUtf8 = true; }

unsigned fileNameCodePage() {
  DWORD mode;
  return namesAreUtf8                                            ? CP_UTF8
         : GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) ? GetConsoleCP()
                                                                 : CP_ACP;
}

std::optional<std::wstring> wideText(unsigned codePage, std::string_view bytes) {
  if (bytes.empty()) return std::wstring();
  int size = static_cast<int>(bytes.size());
  int n = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
  if (n <= 0) return std::nullopt;
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), size, wide.data(), n);
  return wide;
}

std::optional<std::wstring> typedFileName(const std::string& name) {
  return wideText(fileNameCodePage(), name);
}

}  // namespace mis
