// File names typed at the console or given on the command line, as UTF-16.
#include "platform/file_name_windows.h"

#include <windows.h>

#include "platform/wide_windows.h"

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

std::optional<std::wstring> typedFileName(const std::string& name) {
  return toWide(fileNameCodePage(), name, true);
}

}  // namespace mis
