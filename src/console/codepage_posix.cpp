// Which terminals of POSIX get their text converted, by their locale's set.
#include "console/codepage.h"

#include <strings.h>

#include <cstring>

namespace mis {

// Compares the codeset's name, whole and in any case, with those whose bytes pass unchanged, and
// for other names builds the output and typed-text converters as a pair.
bool passesGbkUnchanged(std::string_view codeset) {
  for (const char* unchanged : {"", "C", "POSIX", "ANSI_X3.4-1968", "GBK", "GB2312", "GB18030"}) {
    // Without the size test a prefix would match: "GB" equals "GBK" over its two bytes.
    if (codeset.size() == std::strlen(unchanged) &&
        strncasecmp(codeset.data(), unchanged, codeset.size()) == 0) {
      return true;
    }
  }
  return false;
}

ConsoleCodepage openConsoleCodepage(OutputSink& out, const char* codeset) {
  if (codeset == nullptr || passesGbkUnchanged(codeset)) return {};
  auto output = std::make_unique<GbkOutput>(out, codeset);
  auto codec = std::make_unique<GbkTextCodec>(codeset);
  if (!output->ok() || !codec->ok()) return {};
  return {std::move(output), std::move(codec)};
}

}  // namespace mis
