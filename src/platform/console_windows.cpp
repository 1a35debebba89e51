// Standard input and output on Windows, and the console's typed lines.
#include "platform/console_windows.h"

#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <utility>

#include "platform/memory.h"
#include "platform/wide_windows.h"

namespace mis {

namespace {
unsigned ioSize(size_t size) { return static_cast<unsigned>(std::min<size_t>(size, INT_MAX)); }
}  // namespace

void Utf8ConsoleOutput::write(std::string_view bytes) {
  std::optional<std::wstring> wide = toWide(CP_UTF8, bytes, false);
  if (wide) out_.write(fromWide(codePage_, *wide, false).value_or(std::string()));
}

long FdInput::read(char* buffer, size_t size) { return _read(fd_, buffer, ioSize(size)); }

void FdOutput::write(std::string_view bytes) {
  while (!bytes.empty()) {
    int n = _write(fd_, bytes.data(), ioSize(bytes.size()));
    if (n <= 0) {
      if (lost_ == 0) lost_ = n < 0 ? errno : EIO;
      return;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

void FdOutput::close() {
  if (_close(fd_) != 0 && lost_ == 0) lost_ = errno;
}

long ConsoleLineInput::read(char* buffer, size_t size) {
  while (pos_ == pending_.size()) {
    wchar_t wide[4096];
    DWORD got = 0;
    if (!ReadConsoleW(handle_, wide, 4096, &got, nullptr)) return -1;
    // Nothing read: the console was closed or Ctrl-C broke the read off.
    if (got == 0) return 0;
    std::wstring text;
    if (heldSurrogate_ != 0) text.push_back(heldSurrogate_);
    text.append(wide, got);
    heldSurrogate_ = 0;
    if (IS_HIGH_SURROGATE(text.back())) {
      heldSurrogate_ = text.back();
      text.pop_back();
    }
    pending_ = fromWide(codePage_, text, false).value_or(std::string());
    pos_ = 0;
    // A password is typed here too: no copy of a line stays behind it.
    SecureZeroMemory(wide, sizeof wide);
    SecureZeroMemory(text.data(), text.size() * sizeof(wchar_t));
  }
  size_t n = std::min(size, pending_.size() - pos_);
  pending_.copy(buffer, n, pos_);
  pos_ += n;
  if (pos_ == pending_.size()) {
    wipe(pending_);
    pos_ = 0;
  }
  return static_cast<long>(n);
}

}  // namespace mis
