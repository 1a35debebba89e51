// GBK to and from the console's code page with the Windows API.
#include "console/codepage.h"

#include <windows.h>

#include <cstring>

#include "console/console_windows.h"

namespace mis {

GbkOutput::GbkOutput(OutputSink& out, Charset terminal) : out_(out), terminal_(terminal) {}

bool GbkOutput::systemConversion(const char* gbk, size_t length, Shown& shown) {
  std::optional<std::wstring> wide = toWide(kGbkCodePage, std::string_view(gbk, length), true);
  if (!wide) return false;
  // A character the console's code page lacks shows as its default character.
  std::optional<std::string> bytes = fromWide(terminal_, *wide, false);
  if (!bytes || bytes->size() > sizeof shown.bytes) return false;
  std::memcpy(shown.bytes, bytes->data(), bytes->size());
  shown.size = static_cast<uint8_t>(bytes->size());
  return true;
}

GbkTextCodec::GbkTextCodec(Charset terminal) : terminal_(terminal) {}

std::optional<std::string> GbkTextCodec::toRecordText(std::string_view typed) const {
  std::optional<std::wstring> wide = toWide(terminal_, typed, true);
  if (!wide) return std::nullopt;
  return fromWide(kGbkCodePage, *wide, true);
}

}  // namespace mis
