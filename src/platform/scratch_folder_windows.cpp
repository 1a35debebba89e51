// The scratch folder on Windows: a new folder in the user's temporary folder
// (GetTempPathW), which only the user may open.
#include "platform/scratch_folder.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cstdio>

#include "platform/wide_windows.h"

namespace mis {

namespace {

// The folder's names are UTF-8, as libxlsxwriter takes them.
std::wstring wide(const std::string& utf8) {
  return toWide(CP_UTF8, utf8, false).value_or(std::wstring());
}
std::string utf8(const std::wstring& text) {
  return fromWide(CP_UTF8, text, false).value_or(std::string());
}

}  // namespace

ScratchFolder::ScratchFolder() {
  wchar_t base[MAX_PATH + 1];
  DWORD length = GetTempPathW(MAX_PATH + 1, base);
  if (length == 0 || length > MAX_PATH) return;
  // A name no other process has: this one's id and a count that goes on
  // past names already taken.
  for (unsigned tries = 0; tries < 100; ++tries) {
    std::wstring name = std::wstring(base, length) + L"mis-" +
                        std::to_wstring(GetCurrentProcessId()) + L"-" +
                        std::to_wstring(GetTickCount() + tries);
    if (CreateDirectoryW(name.c_str(), nullptr)) {
      path_ = utf8(name);
      return;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) return;
  }
}

ScratchFolder::~ScratchFolder() {
  if (!ok()) return;
  for (const std::string& leaf : leaves_) DeleteFileW(wide(path_ + "\\" + leaf).c_str());
  RemoveDirectoryW(wide(path_).c_str());
}

std::string ScratchFolder::file(std::string_view leaf) {
  leaves_.emplace_back(leaf);
  return path_ + "\\" + std::string(leaf);
}

std::optional<std::string> ScratchFolder::read(std::string_view leaf) const {
  HANDLE file = CreateFileW(wide(path_ + "\\" + std::string(leaf)).c_str(), GENERIC_READ, 0,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::string bytes;
  char block[1 << 16];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(file, block, sizeof block, &n, nullptr)) {
      CloseHandle(file);
      return std::nullopt;
    }
    if (n == 0) break;
    bytes.append(block, n);
  }
  CloseHandle(file);
  return bytes;
}

StandardErrorAside::StandardErrorAside(ScratchFolder& folder, std::string_view leaf) {
  if (!folder.ok()) return;
  int file = _wopen(wide(folder.file(leaf)).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                    _S_IREAD | _S_IWRITE);
  if (file < 0) return;
  std::fflush(stderr);
  saved_ = _dup(2);
  if (saved_ >= 0 && _dup2(file, 2) < 0) {
    _close(saved_);
    saved_ = -1;
  }
  _close(file);
}

StandardErrorAside::~StandardErrorAside() {
  if (saved_ < 0) return;
  std::fflush(stderr);
  _dup2(saved_, 2);
  _close(saved_);
}

}  // namespace mis
