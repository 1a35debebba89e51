#include "records/gbk_utf8.h"

namespace mis {

GbkUtf8::Converted GbkUtf8::toUtf8(std::string_view gbk) const {
  // Most text converts whole; only text with a bad byte goes character by
  // character to find it.
  if (std::optional<std::string> whole = toUtf8_.convert(gbk)) return {std::move(*whole), true};
  Converted result;
  result.exact = false;
  while (!gbk.empty()) {
    size_t length = gbkCharLength(gbk);
    std::optional<std::string> one = toUtf8_.convert(gbk.substr(0, length));
    if (one) {
      result.text += *one;
    } else {
      result.text.append(length, '?');
    }
    gbk.remove_prefix(length);
  }
  return result;
}

}  // namespace mis
