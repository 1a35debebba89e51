/*
 * Sizes the leading GBK character by its byte ranges alone.
 */
#include "console/gbk.h"

namespace mis {

size_t gbkCharLength(std::string_view gbk) {
  // Guards the read of gbk[1]; a lone lead byte counts as 1.
  if (gbk.size() < 2) return gbk.size();
  auto trail = static_cast<unsigned char>(gbk[1]);
  bool pair = isGbkLead(static_cast<unsigned char>(gbk[0])) && trail >= 0x40 && trail <= 0xFE &&
              trail != 0x7F;
  return pair ? 2 : 1;
}

}  // namespace mis
