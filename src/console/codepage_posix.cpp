// GBK to and from the terminal's character set with iconv.
#include "console/codepage.h"

#include <strings.h>

#include <cerrno>
#include <cstring>

namespace mis {

namespace {

constexpr size_t kFailed = static_cast<size_t>(-1);

}  // namespace

bool passesGbkUnchanged(std::string_view codeset) {
  for (const char* unchanged : {"", "C", "POSIX", "ANSI_X3.4-1968", "GBK", "GB2312", "GB18030"}) {
    if (codeset.size() == std::strlen(unchanged) &&
        strncasecmp(codeset.data(), unchanged, codeset.size()) == 0) {
      return true;
    }
  }
  return false;
}

GbkOutput::GbkOutput(OutputSink& out, Charset terminal) : out_(out), toTerminal_(terminal, "GBK") {}

bool GbkOutput::systemConversion(const char* gbk, size_t length, Shown& shown) {
  char* in = const_cast<char*>(gbk);  // iconv's signature; it only reads
  size_t inLeft = length;
  char* out = shown.bytes;
  size_t outLeft = sizeof shown.bytes;
  iconv(toTerminal_.get(), nullptr, nullptr, nullptr, nullptr);
  if (iconv(toTerminal_.get(), &in, &inLeft, &out, &outLeft) == kFailed || inLeft != 0) {
    return false;
  }
  shown.size = static_cast<uint8_t>(sizeof shown.bytes - outLeft);
  return true;
}

GbkTextCodec::GbkTextCodec(Charset terminal) : toGbk_("GBK", terminal) {}

std::optional<std::string> GbkTextCodec::toRecordText(std::string_view typed) const {
  iconv(toGbk_.get(), nullptr, nullptr, nullptr, nullptr);
  // A character takes at least one byte as typed and at most two in GBK.
  std::string text(typed.size() * 2, '\0');
  char* in = const_cast<char*>(typed.data());  // iconv's signature; it only reads
  size_t inLeft = typed.size();
  char* out = text.data();
  size_t outLeft = text.size();
  // Any failure refuses the text: a character GBK has not, an invalid or
  // cut-off sequence.
  if (iconv(toGbk_.get(), &in, &inLeft, &out, &outLeft) == kFailed) return std::nullopt;
  text.resize(text.size() - outLeft);
  return text;
}

ConsoleCodepage openConsoleCodepage(OutputSink& out, const char* codeset) {
  if (codeset == nullptr || passesGbkUnchanged(codeset)) return {};
  auto output = std::make_unique<GbkOutput>(out, codeset);
  auto codec = std::make_unique<GbkTextCodec>(codeset);
  if (!output->ok() || !codec->ok()) return {};
  return {std::move(output), std::move(codec)};
}

}  // namespace mis
