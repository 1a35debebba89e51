// A line of screen text written straight into the console's output buffer:
// numbers, the program's own text, and record fields shown as text that
// cannot command the terminal. Where the terminal uses another character set
// than GBK, the text is converted as it is written, with the GBK layer's
// table of characters (codepage.h).
#pragma once

#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace mis {

class GbkOutput;

// A GBK character as a terminal of another set shows it: an entry of the GBK
// layer's table (codepage.h), empty until the character is first converted.
struct ShownCharacter {
  uint8_t size = 0;
  char bytes[7];
};

// One line of screen text, written straight into the console's output
// buffer and converted for the terminal as it is written; made by
// Console::startLine, with room for the size given there, and handed back to
// Console::endLine.
class ScreenLine {
 public:
  void number(int32_t value) { end_ = std::to_chars(end_, end_ + 11, value).ptr; }
  void ascii(char c) { *end_++ = c; }
  // Text of the program (ASCII and GBK), a few bytes as the gender label.
  void text(std::string_view gbk) {
    const char* p = gbk.data();
    const char* end = p + gbk.size();
    char* out = end_;
    if (shown_ == nullptr) {
      while (p < end) *out++ = *p++;
    }
    while (p < end) {
      auto c = static_cast<unsigned char>(*p);
      if (c < 0x80) {
        *out++ = *p++;
        continue;
      }
      const ShownCharacter* s = known(p, end);
      if (s == nullptr) break;
      std::memcpy(out, s->bytes, sizeof s->bytes);
      out += s->size;
      p += 2;
    }
    end_ = out;
    if (p < end) convertRest(p, end);
  }
  // Record text as the screen shows it: the bytes of `field` up to its zero
  // byte (or all `width` of them), with every control byte and every byte
  // that is no part of a GBK character shown as "?". Text from a file may
  // hold bytes a terminal would take as commands (retitle, clear, answer
  // back).
  void field(const char* field, size_t width) {
    const char* p = field;
    const char* end = field + width;
    char* out = end_;  // in a local, not reloaded after every byte written
    // Eight bytes at a time, copied whole; the first that is not printable
    // ASCII (a zero byte included) is left to the byte loop.
    while (end - p >= 8) {
      uint64_t word;
      std::memcpy(&word, p, 8);
      std::memcpy(out, &word, 8);
      if (uint64_t odd = unprintable(word)) {
        size_t printable = firstByte(odd);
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
      } else if (const ShownCharacter* s = shown_ ? known(p, end) : nullptr) {
        std::memcpy(out, s->bytes, sizeof s->bytes);
        out += s->size;
        p += 2;
      } else {
        Step step = unusual(p, end, out);
        p = step.p;
        out = step.out;
      }
    }
    end_ = out;
  }

 private:
  friend class Console;
  ScreenLine(char* end, GbkOutput* gbk, const ShownCharacter* shown)
      : end_(end), gbk_(gbk), shown_(shown) {}
  // The GBK character at `p` as the terminal shows it, when `p` holds one
  // that has been converted before.
  const ShownCharacter* known(const char* p, const char* end) const {
    auto lead = static_cast<unsigned char>(p[0]);
    if (lead < 0x81 || lead > 0xFE || end - p < 2) return nullptr;
    auto trail = static_cast<unsigned char>(p[1]);
    if (trail < 0x40 || trail > 0xFE || trail == 0x7F) return nullptr;
    const ShownCharacter* s = &shown_[lead << 8 | trail];
    return s->size != 0 ? s : nullptr;
  }
  // The high bit of every byte of `word` that is not printable ASCII (below
  // 0x20, or 0x7F and above); exact for every byte, as no borrow or carry
  // starts at a printable one.
  static uint64_t unprintable(uint64_t word) {
    constexpr uint64_t kOnes = 0x0101010101010101;
    constexpr uint64_t kHigh = 0x8080808080808080;
    uint64_t below = (word - 0x20 * kOnes) & ~word;
    uint64_t above = (word + kOnes) | word;
    return (below | above) & kHigh;
  }
  // The index, in memory order, of the first byte marked in `marks`.
  static size_t firstByte(uint64_t marks) {
    if constexpr (std::endian::native == std::endian::little) {
      return static_cast<size_t>(std::countr_zero(marks)) / 8;
    } else {
      return static_cast<size_t>(std::countl_zero(marks)) / 8;
    }
  }
  // Program text from `p` on, through the GBK layer.
  void convertRest(const char* p, const char* end);
  // A control byte or a byte above ASCII at `p`, shown at `out`; returns
  // what follows both (by value, so that the loop keeps them in registers).
  struct Step {
    const char* p;
    char* out;
  };
  Step unusual(const char* p, const char* end, char* out);

  char* end_;
  GbkOutput* gbk_;
  const ShownCharacter* shown_;  // the layer's table, or none
};

}  // namespace mis
