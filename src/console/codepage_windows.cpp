// GBK to and from the console's code page with the Windows API.
#include "console/codepage.h"

#include <windows.h>

#include <utility>

#include "console/console_windows.h"

namespace mis {

GbkOutput::GbkOutput(OutputSink& out, Charset terminal) : out_(out), terminal_(terminal) {}

GbkOutput::~GbkOutput() {
  if (!carry_.empty()) convert(std::exchange(carry_, std::string()));
}

void GbkOutput::write(std::string_view bytes) {
  std::string joined;
  if (!carry_.empty()) {
    joined = std::exchange(carry_, std::string());
    joined.append(bytes);
    bytes = joined;
  }
  // Cut only between characters: a lead byte at the very end waits for its
  // second byte.
  size_t whole = 0;
  while (whole < bytes.size()) {
    bool lead = IsDBCSLeadByteEx(kGbkCodePage, static_cast<BYTE>(bytes[whole]));
    if (lead && whole + 1 == bytes.size()) break;
    whole += lead ? 2 : 1;
  }
  carry_.assign(bytes.substr(whole));
  convert(bytes.substr(0, whole));
}

void GbkOutput::convert(std::string_view gbk) {
  if (gbk.empty()) return;
  std::optional<std::wstring> wide = toWide(kGbkCodePage, gbk, false);
  converted_ = wide ? fromWide(terminal_, *wide, false).value_or(std::string()) : std::string();
  out_.write(converted_);
}

GbkTextCodec::GbkTextCodec(Charset terminal) : terminal_(terminal) {}

std::optional<std::string> GbkTextCodec::toRecordText(std::string_view typed) const {
  std::optional<std::wstring> wide = toWide(terminal_, typed, true);
  if (!wide) return std::nullopt;
  return fromWide(kGbkCodePage, *wide, true);
}

}  // namespace mis
