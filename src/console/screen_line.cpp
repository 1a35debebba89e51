#include "console/screen_line.h"

#include "console/codepage.h"

namespace mis {

namespace {
// A GBK character is a lead byte and a trail byte of these ranges.
bool isGbkLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
bool isGbkTrail(unsigned char c) { return c >= 0x40 && c <= 0xFE && c != 0x7F; }
}  // namespace

void ScreenLine::convertRest(const char* p, const char* end) { gbk_->convert(p, end, end_, true); }

ScreenLine::Step ScreenLine::unusual(const char* p, const char* end, char* out) {
  auto c = static_cast<unsigned char>(*p);
  if (isGbkLead(c) && p + 1 < end && isGbkTrail(static_cast<unsigned char>(p[1]))) {
    if (gbk_) return {p + 2, gbk_->convertCharacter(p, out)};
    out[0] = p[0];
    out[1] = p[1];
    return {p + 2, out + 2};
  }
  *out = '?';
  return {p + 1, out + 1};
}

}  // namespace mis
