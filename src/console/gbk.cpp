#include "console/gbk.h"

namespace mis {

size_t gbkCharLength(std::string_view gbk) {
  if (gbk.size() < 2) return gbk.size();
  auto trail = static_cast<unsigned char>(gbk[1]);
  bool pair = isGbkLead(static_cast<unsigned char>(gbk[0])) && trail >= 0x40 && trail <= 0xFE &&
              trail != 0x7F;
  return pair ? 2 : 1;
}

char* putScreenText(std::string_view text, char* out, bool converted) {
  for (size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if ((c >= 0x20 && c < 0x7F) || (c == 0x80 && converted)) {
      *out++ = text[i];
    } else if (gbkCharLength(text.substr(i)) == 2) {
      *out++ = text[i];
      *out++ = text[++i];
    } else {
      *out++ = '?';
    }
  }
  return out;
}

}  // namespace mis
