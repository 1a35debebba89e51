#include "console/screen_line.h"

#include "console/codepage.h"

namespace mis {

namespace {
// A GBK character is a lead byte and a trail byte of these ranges.
bool isGbkLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
bool isGbkTrail(unsigned char c) { return c >= 0x40 && c <= 0xFE && c != 0x7F; }
}  // namespace

bool haveWideBytes() {
#if MIS_WIDE_BYTES
  // The compiler's check also asks whether the system saves the wide
  // registers.
  static const bool have = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
                           __builtin_cpu_supports("bmi2");
  return have;
#else
  return false;
#endif
}

ShownText ScreenLine::prepare(std::string_view gbk) const {
  // Room for four bytes at their most grown: as many as a ShownText holds.
  static_assert(4 * GbkOutput::kGrowth <= sizeof ShownText::bytes);
  char room[4 * GbkOutput::kGrowth + GbkOutput::kSlack];
  ScreenLine line(room, gbk_, shown_);
  line.text(gbk.substr(0, 4));
  ShownText shown{};
  shown.size = static_cast<size_t>(line.end_ - room);
  std::memcpy(shown.bytes, room, shown.size);
  return shown;
}

// Out of line, as the whole fields that most records hold never reach it.
char* ScreenLine::showField(const char* field, size_t width, char* out, GbkOutput* gbk,
                            const ShownCharacter* shown) {
  const char* p = field;
  const char* end = field + width;
  // Eight bytes at a time, copied whole; the first that is not printable
  // ASCII (a zero byte included) is left to the byte loop.
  while (end - p >= 8) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    std::memcpy(out, &word, 8);
    if (uint64_t odd = field_bytes::classes(word).unprintable) {
      size_t printable = field_bytes::firstMarked(odd);
      p += printable;
      out += printable;
      break;
    }
    p += 8;
    out += 8;
  }
  while (p < end) {
    auto c = static_cast<unsigned char>(*p);
    if (c >= 0x20 && c < 0x7F) {
      *out++ = static_cast<char>(c);
      ++p;
    } else if (c == 0) {
      break;
    } else if (const ShownCharacter* s = shown ? known(shown, p, end) : nullptr) {
      std::memcpy(out, s->bytes, sizeof s->bytes);
      out += s->size;
      p += 2;
    } else {
      Step step = unusual(gbk, p, end, out);
      p = step.p;
      out = step.out;
    }
  }
  return out;
}

char* ScreenLine::convertRest(GbkOutput* gbk, const char* p, const char* end, char* out) {
  gbk->convert(p, end, out, true);
  return out;
}

ScreenLine::Step ScreenLine::unusual(GbkOutput* gbk, const char* p, const char* end, char* out) {
  auto c = static_cast<unsigned char>(*p);
  if (isGbkLead(c) && p + 1 < end && isGbkTrail(static_cast<unsigned char>(p[1]))) {
    if (gbk) return {p + 2, gbk->convertCharacter(p, out)};
    out[0] = p[0];
    out[1] = p[1];
    return {p + 2, out + 2};
  }
  *out = '?';
  return {p + 1, out + 1};
}

}  // namespace mis
