// A line of screen text written straight into the console's output buffer:
// numbers, the program's own text, and record fields shown as text that
// cannot command the terminal. Where the terminal uses another character set
// than GBK, the text is converted as it is written, with the GBK layer's
// table of characters (codepage.h).
#pragma once

#include <array>
#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// Where the compiler can build functions for a wider instruction set than
// the program's own, chosen when the program runs (haveWideBytes()): AVX2,
// which classes thirty-two bytes at a time, and BMI.
#if defined(__SSE2__) && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define MIS_WIDE_BYTES 1
#define MIS_WIDE_TARGET gnu::target("avx2,bmi,bmi2")
#else
#define MIS_WIDE_BYTES 0
#endif

// For the few functions of a record line that must be part of the loop
// that lists a whole file, which the compiler would otherwise call; and for
// a condition of that loop that nearly always holds.
#if defined(__GNUC__)
#define MIS_ALWAYS_INLINE [[gnu::always_inline]] inline
#define MIS_LIKELY(condition) __builtin_expect(static_cast<bool>(condition), 1)
#else
#define MIS_ALWAYS_INLINE inline
#define MIS_LIKELY(condition) (condition)
#endif

namespace mis {

class GbkOutput;

// Whether this processor has the wider instruction set (MIS_WIDE_BYTES).
bool haveWideBytes();

// A GBK character as a terminal of another set shows it: an entry of the GBK
// layer's table (codepage.h), empty until the character is first converted.
struct ShownCharacter {
  uint8_t size = 0;
  char bytes[7];
};

// A short text of the program as a terminal shows it (ScreenLine::prepare):
// the gender label of every record line, which a converting terminal would
// otherwise take through the table for each.
struct ShownText {
  char bytes[16];
  size_t size;
};

// How the bytes of a record field are classed, a word or sixteen bytes at a
// time: what lets the screen show most fields whole.
namespace field_bytes {

inline constexpr uint64_t kOnes = 0x0101010101010101;
inline constexpr uint64_t kHigh = 0x8080808080808080;
// The high bit of the first zero byte of `word`, and maybe of bytes after
// it (a borrow runs only upwards); none when it has no zero byte.
inline uint64_t zeroBytes(uint64_t word) { return (word - kOnes) & ~word & kHigh; }
// Every bit of the first `bytes` bytes of a word, in memory order.
inline uint64_t firstBytes(size_t bytes) {
  return bytes >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * bytes)) - 1;
}
// The high bit of each byte of a word that is not printable ASCII (0x20 to
// 0x7E), and of each that cannot be either byte of a GBK character of two
// high bytes (0x81 to 0xFE). Computed on the low seven bits of every byte,
// where no carry crosses into the next.
struct Classes {
  uint64_t unprintable;
  uint64_t notGbkHalf;
};
inline Classes classes(uint64_t word) {
  uint64_t low = word & ~kHigh;
  // The high bit of each byte of these sums says whether its low bits are
  // 0x7F (plus 1), at least 0x20 (plus 0x60), at least 1 (plus 0x7F).
  uint64_t all = low + kOnes;
  uint64_t space = low + 0x60 * kOnes;
  uint64_t one = low + 0x7F * kOnes;
  return {(word | all | ~space) & kHigh, (~word | all | ~one) & kHigh};
}

// Of the first `length` bytes of a field of N bytes, given as its first and
// last eight bytes: non-zero when one is not printable ASCII, and when one
// is not a GBK half (or there is an odd number of them).
struct Marks {
  uint64_t notAscii;
  uint64_t notGbk;
};
template <size_t N>
Marks fieldMarksByWords(uint64_t head, uint64_t tail, size_t length) {
  uint64_t inHead = firstBytes(length);
  uint64_t inTail = length > N - 8 ? firstBytes(length - (N - 8)) : 0;
  Classes h = classes(head);
  Classes t = classes(tail);
  return {(h.unprintable & inHead) | (t.unprintable & inTail),
          (h.notGbkHalf & inHead) | (t.notGbkHalf & inTail) | (length % 2)};
}
#if defined(__SSE2__)
// For each text length, the bytes of the sixteen that are text: the first
// eight are the field's first, the last eight its last.
template <size_t N>
inline constexpr std::array<uint16_t, N + 1> kTextLanes = [] {
  std::array<uint16_t, N + 1> lanes{};
  for (size_t length = 0; length <= N; ++length) {
    for (size_t i = 0; i < 16; ++i) {
      size_t at = i < 8 ? i : N - 16 + i;
      if (at < length) lanes[length] |= static_cast<uint16_t>(1u << i);
    }
  }
  return lanes;
}();
// The same from the sixteen bytes side by side, a compare for each class.
template <size_t N>
Marks fieldMarks(uint64_t head, uint64_t tail, size_t length) {
  __m128i bytes = _mm_set_epi64x(static_cast<long long>(tail), static_cast<long long>(head));
  // As signed bytes: below 0x20 are the controls and every high byte.
  __m128i unprintable = _mm_or_si128(_mm_cmplt_epi8(bytes, _mm_set1_epi8(0x20)),
                                     _mm_cmpeq_epi8(bytes, _mm_set1_epi8(0x7F)));
  // 0x81 to 0xFE are -127 to -2.
  __m128i half = _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(-128)),
                               _mm_cmplt_epi8(bytes, _mm_set1_epi8(-1)));
  auto text = static_cast<unsigned>(kTextLanes<N>[length]);
  auto notAscii = static_cast<unsigned>(_mm_movemask_epi8(unprintable)) & text;
  auto notGbk = (~static_cast<unsigned>(_mm_movemask_epi8(half)) & text) | (length % 2);
  return {notAscii, notGbk};
}
// The bytes of sixteen at a time: bit i of each mask stands for byte i.
struct WindowMarks {
  uint32_t zero;
  uint32_t ascii;    // printable ASCII
  uint32_t gbkHalf;  // 0x81 to 0xFE
};
MIS_ALWAYS_INLINE WindowMarks sixteenMarks(__m128i bytes) {
  // A range of bytes moved to the bottom of the signed bytes, so that one
  // compare tells the bytes in it: 0x20 to 0x7E become -128 to -34, 0x81 to
  // 0xFE become -128 to -3. (Asked the other way round, whether a byte is
  // past the range, the compiler adds a compare to turn the answer over.)
  __m128i ascii = _mm_add_epi8(bytes, _mm_set1_epi8(0x60));
  __m128i half = _mm_add_epi8(bytes, _mm_set1_epi8(-1));
  __m128i isAscii = _mm_cmplt_epi8(ascii, _mm_set1_epi8(-33));
  __m128i isHalf = _mm_cmplt_epi8(half, _mm_set1_epi8(-2));
  __m128i zero = _mm_cmpeq_epi8(bytes, _mm_setzero_si128());
  return {static_cast<uint32_t>(_mm_movemask_epi8(zero)),
          static_cast<uint32_t>(_mm_movemask_epi8(isAscii)),
          static_cast<uint32_t>(_mm_movemask_epi8(isHalf))};
}
// The index of the lowest set bit of `x`, which is not zero: without the
// test for zero that std::countr_zero needs where the processor's
// instruction leaves it undefined.
inline unsigned lowestSet(uint64_t x) {
#if defined(__GNUC__)
  return static_cast<unsigned>(__builtin_ctzll(x));
#else
  return static_cast<unsigned>(std::countr_zero(x));
#endif
}
// Two fields side by side, N and then M bytes (17 to 32 together), classed
// together from sixteen bytes at their start and sixteen at their end. The
// two are set apart in one word, each with a bit to spare above it, so that
// one subtraction finds where each text ends and one addition tells of each
// whether it has a marked byte:
//   bits 0 to N-1       the first field, bit N its end;
//   bits N+1 to B-1     bytes that belong to neither (from the overlap);
//   bits B to B+M-1     the second field, bit B+M its end.
// The sixteen bytes at the end go above those at the start: shifted by N + 1
// (B = N - M + 17), or, where thirty-two bytes are classed at a time, by 16
// (B = 32 - M).
struct PairMarks {
  uint64_t zero;
  uint64_t ascii;  // printable ASCII
  uint64_t half;   // a GBK half
};
template <size_t N, size_t M>
MIS_ALWAYS_INLINE PairMarks narrowMarks(const char* p) {
  WindowMarks head = sixteenMarks(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
  WindowMarks tail =
      sixteenMarks(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + N + M - 16)));
  constexpr unsigned kShift = N + 1;
  return {head.zero | uint64_t{tail.zero} << kShift, head.ascii | uint64_t{tail.ascii} << kShift,
          head.gbkHalf | uint64_t{tail.gbkHalf} << kShift};
}
#if MIS_WIDE_BYTES
// The same classes as sixteenMarks(), of both sixteens at once. Not forced
// inline: a function of the program's own instruction set may not take it
// in; a function of the wider set that is flattened does.
template <size_t N, size_t M>
[[MIS_WIDE_TARGET]] inline PairMarks wideMarks(const char* p) {
  __m256i bytes = _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + N + M - 16)), 1);
  __m256i ascii = _mm256_add_epi8(bytes, _mm256_set1_epi8(0x60));
  __m256i half = _mm256_add_epi8(bytes, _mm256_set1_epi8(-1));
  __m256i isAscii = _mm256_cmpgt_epi8(_mm256_set1_epi8(-33), ascii);
  __m256i isHalf = _mm256_cmpgt_epi8(_mm256_set1_epi8(-2), half);
  __m256i zero = _mm256_cmpeq_epi8(bytes, _mm256_setzero_si256());
  return {static_cast<uint32_t>(_mm256_movemask_epi8(zero)),
          static_cast<uint32_t>(_mm256_movemask_epi8(isAscii)),
          static_cast<uint32_t>(_mm256_movemask_epi8(isHalf))};
}
#endif
template <size_t N, size_t M, bool kWide>
struct FieldPair {
  static_assert(N + M > 16 && N + M <= 32 && N <= 16 && M <= 16 && N + 1 >= M);
  static constexpr unsigned kSecond = kWide ? 32 - M : N - M + 17;
  static constexpr uint64_t kFirstBytes = (uint64_t{1} << N) - 1;
  static constexpr uint64_t kSecondBytes = ((uint64_t{1} << M) - 1) << kSecond;
  static constexpr uint64_t kStarts = uint64_t{1} | uint64_t{1} << kSecond;
  static constexpr uint64_t kEnds = uint64_t{1} << N | uint64_t{1} << (kSecond + M);
  // The bytes at an even distance from their field's start: the last byte
  // of a text of odd length.
  static constexpr uint64_t kOddLasts =
      (0x5555555555555555 & kFirstBytes) |
      ((kSecond % 2 == 0 ? 0x5555555555555555 : 0xAAAAAAAAAAAAAAAA) & kSecondBytes);

  size_t firstLength;
  size_t secondLength;
  uint64_t notAscii;  // of each text, its bytes that are not printable ASCII
  uint64_t neither;   // non-zero when a text is neither that nor GBK characters

  MIS_ALWAYS_INLINE explicit FieldPair(const PairMarks& marks) {
    // A text ends at its field's first zero byte, or at its field's end.
    // Subtracting each field's first bit borrows up to that end: the bits
    // that come on are the text, the one that goes off its end.
    uint64_t stops = marks.zero | kEnds;
    uint64_t borrowed = stops - kStarts;
    uint64_t text = borrowed & ~stops;
    uint64_t ends = stops & ~borrowed;
    firstLength = lowestSet(ends);
    secondLength = lowestSet(ends >> kSecond);
    notAscii = text & ~marks.ascii;
    // Not GBK characters: a byte that is not a GBK half, or an odd length.
    uint64_t notGbk = (text & ~marks.half) | ((ends >> 1) & kOddLasts);
    // Adding a field's bits all set carries into its end bit when any of
    // its bits is set.
    constexpr uint64_t kAll = kFirstBytes | kSecondBytes;
    neither = (notAscii + kAll) & (notGbk + kAll) & kEnds;
  }
  uint64_t firstNotAscii() const { return notAscii & kFirstBytes; }
  // kBit when the second text's first byte is not printable ASCII (a GBK
  // text begins so), else 0; kBit a power of two, at most 1 << kSecond.
  template <uint64_t kBit>
  uint64_t secondStartsNotAscii() const {
    static_assert(std::has_single_bit(kBit) && kBit <= uint64_t{1} << kSecond);
    return (notAscii >> (kSecond - std::countr_zero(kBit))) & kBit;
  }
  uint64_t secondNotAscii() const { return notAscii & kSecondBytes; }
};
// The two fields side by side at `p`, N and then M bytes, classed; with
// kWide, with the wider instruction set.
template <size_t N, size_t M, bool kWide>
MIS_ALWAYS_INLINE FieldPair<N, M, kWide> classPair(const char* p) {
#if MIS_WIDE_BYTES
  if constexpr (kWide) return FieldPair<N, M, kWide>(wideMarks<N, M>(p));
#else
  static_assert(!kWide);
#endif
  return FieldPair<N, M, kWide>(narrowMarks<N, M>(p));
}
#else
template <size_t N>
Marks fieldMarks(uint64_t head, uint64_t tail, size_t length) {
  return fieldMarksByWords<N>(head, tail, length);
}
#endif
// 1 when `x` is not zero, without a branch: the top bit of x | -x.
inline uint64_t nonZero(uint64_t x) { return (x | (0 - x)) >> 63; }
// The index, in memory order, of the first byte marked in `marks`.
inline size_t firstMarked(uint64_t marks) {
  if constexpr (std::endian::native == std::endian::little) {
    return static_cast<size_t>(std::countr_zero(marks)) / 8;
  } else {
    return static_cast<size_t>(std::countl_zero(marks)) / 8;
  }
}

}  // namespace field_bytes

class ScreenLine;

// GBK texts that converting lines left room for (ScreenLine::
// adjacentFieldsLater), to be written into it once the lines are written
// (ScreenLine::fillLater): at most kMost between two fillings, each noted by
// where its room begins and its length in bytes.
struct LaterTexts {
  static constexpr size_t kMost = 256;
  // Sixteen bytes on every processor: the step from one note to the next is
  // also where a GBK text's rooms begin in kRooms, past those of an ASCII
  // text of any length.
  struct alignas(16) Text {
    char* room;
    size_t length;
  };
  Text texts[kMost];
};

// Where the next text is noted in a LaterTexts, and whether a line was
// written that must be written another way: values apart from the array,
// which the loop that writes the lines keeps in registers (a count kept
// beside the array would live in memory, and every byte the lines write
// might change it).
struct LaterNote {
  explicit LaterNote(LaterTexts& later) : next(later.texts) {}
  LaterTexts::Text* next;
  uint64_t misfit = 0;  // not zero once a line did not fit this way
  size_t count(const LaterTexts& later) const { return static_cast<size_t>(next - later.texts); }
  // The next text is noted at `next` in any case, and kept when `kept` is
  // sizeof(Text), left to be overwritten when it is 0: without a branch.
  void note(char* room, size_t length, size_t kept) {
    next->room = room;
    next->length = length;
    next += kept / sizeof(LaterTexts::Text);
  }
};

// One line of screen text, written straight into the console's output
// buffer and converted for the terminal as it is written; made by
// Console::startLine, with room for the size given there, and handed back to
// Console::endLine.
class ScreenLine {
 public:
  // In decimal, as std::to_chars writes it; written here, inline, two
  // digits at a time, because every record line has two. With kSmall, the
  // value is nearly always below 1000, as a score is, and the table's way is
  // laid out as the one that goes straight on.
  template <bool kSmall = false>
  MIS_ALWAYS_INLINE void number(int32_t value) {
    uint32_t u = static_cast<uint32_t>(value);
    if (kSmall ? MIS_LIKELY(u < kSmallNumbers.size()) : u < kSmallNumbers.size()) {
      // Every score: its digits from the table, with no branch on how many
      // there are (a column of scores mixes one, two and three digits at
      // random, and a branch on that would often be guessed wrong). The
      // fourth byte written is the count, past the text, within the room
      // of the line.
      const SmallNumber& small = kSmallNumbers[u];
      std::memcpy(end_, &small, sizeof small);
      end_ += small.count;
      return;
    }
    if (value < 0) {
      *end_++ = '-';
      u = 0 - u;
    }
    char* p = end_ + decimalDigits(u);
    end_ = p;
    while (u >= 100) {
      p -= 2;
      std::memcpy(p, kDigitPairs + u % 100 * 2, 2);
      u /= 100;
    }
    if (u >= 10) {
      std::memcpy(p - 2, kDigitPairs + u * 2, 2);
    } else {
      p[-1] = static_cast<char>('0' + u);
    }
  }
  void ascii(char c) { *end_++ = c; }
  // Whether GBK text is converted for the terminal as it is written.
  bool converts() const { return shown_ != nullptr; }
  // Whether the line ends before `limit`.
  bool endsBefore(const char* limit) const { return end_ < limit; }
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
      const ShownCharacter* s = known(shown_, p, end);
      if (s == nullptr) break;
      std::memcpy(out, s->bytes, sizeof s->bytes);
      out += s->size;
      p += 2;
    }
    end_ = p < end ? convertRest(gbk_, p, end, out) : out;
  }
  // `gbk`, a short text of the program (at most four bytes), as text()
  // writes it, worked out once for shown() to write again and again.
  ShownText prepare(std::string_view gbk) const;
  // A prepared text, written with two fixed moves: its sixteen bytes, of
  // which the line keeps its size. The line must have room for sixteen.
  void shown(const ShownText& text) {
    std::memcpy(end_, text.bytes, sizeof text.bytes);
    end_ += text.size;
  }
  // A record field of 9 to 16 bytes, as field(f, N) shows it. Nearly every
  // name and number is all printable ASCII, or all GBK characters of two high
  // bytes, which a GBK terminal shows as they are: such a field is copied
  // whole and the line moves past its text, with no branch on its bytes. Any
  // other goes through the byte loop.
  template <size_t N>
  void field(const char (&f)[N]) {
    static_assert(N > 8 && N <= 16);
    if constexpr (std::endian::native != std::endian::little) {
      field(f, N);
    } else {
      uint64_t head;
      uint64_t tail;  // the last eight bytes, overlapping the head
      std::memcpy(&head, f, 8);
      std::memcpy(&tail, f + (N - 8), 8);
      std::memcpy(end_, f, N);
      uint64_t zeros = field_bytes::zeroBytes(head);
      size_t length = zeros != 0 ? field_bytes::firstMarked(zeros)
                                 : N - 8 + field_bytes::firstMarked(field_bytes::zeroBytes(tail));
      field_bytes::Marks marks = field_bytes::fieldMarks<N>(head, tail, length);
      uint64_t notAscii = marks.notAscii;
      uint64_t notGbk = marks.notGbk;
      // Neither when both are non-zero: the top bit of x | -x is set when x
      // is not zero. Computed without a branch, so that the only branch is
      // on the rare fields that are neither (ASCII and GBK fields mix at
      // random in a file, and a branch on which one a field is would often
      // be guessed wrong).
      uint64_t neither = field_bytes::nonZero(notAscii) & field_bytes::nonZero(notGbk);
      // Shown as it is unless GBK characters go through a conversion: one
      // test, which a GBK terminal always passes.
      uint64_t converted = shown_ != nullptr ? notAscii : 0;
      if (neither != 0) {
        end_ = showField(f, N, end_, gbk_, shown_);
      } else if (converted == 0) {
        end_ += length;
      } else {
        end_ = showGbk(f, length, N);
      }
    }
  }
  // Two record fields that lie one straight after the other, N and then M
  // bytes, with `separator` between them: as field(first),
  // ascii(separator), field(second) show them, with the bytes of both
  // classed in one go (a record's number and name).
  // With kWide, the bytes are classed with the wider instruction set: only
  // in a function built for it, on a processor that has it.
  template <bool kWide = false, size_t N, size_t M>
  MIS_ALWAYS_INLINE void adjacentFields(const char (&first)[N], char separator,
                                        const char (&second)[M]) {
#if defined(__SSE2__)
    constexpr size_t W = N + M;
    // The compiler sees whether they lie side by side, as a record's do.
    if constexpr (W > 16 && W <= 32) {
      if (second == first + N) {
        auto pair = field_bytes::classPair<N, M, kWide>(first);
        // As in field(): the only branch that depends on the bytes is taken
        // by the rare fields that are neither ASCII nor GBK, or by GBK text
        // that goes through a conversion. Of two fields that are each ASCII
        // text or GBK characters, one is GBK exactly when its first byte is
        // high: a test of two bytes read straight from the record, decided
        // long before the classing is, so that when it is guessed wrong (a
        // file mixes ASCII and GBK names at random) the processor finds out
        // early and throws away less.
        bool gbkText =
            ((static_cast<unsigned char>(first[0]) | static_cast<unsigned char>(second[0])) &
             0x80) != 0;
        bool converted = shown_ != nullptr && gbkText;
        if (pair.neither == 0) {
          if (!converted) {
            char* out = end_;
            std::memcpy(out, first, N);
            out += pair.firstLength;
            *out++ = separator;
            std::memcpy(out, second, M);
            end_ = out + pair.secondLength;
          } else {
            end_ = pair.firstNotAscii() != 0 ? showGbk(first, pair.firstLength, N)
                                             : copied(first, pair.firstLength);
            ascii(separator);
            end_ = pair.secondNotAscii() != 0 ? showGbk(second, pair.secondLength, M)
                                              : copied(second, pair.secondLength);
          }
          return;
        }
        field(first, N);
        ascii(separator);
        field(second, M);
        return;
      }
    }
#endif
    field(first);
    ascii(separator);
    field(second);
  }
  // As adjacentFields(), on a converting line, but a second field of GBK
  // characters is not written: the line leaves the room that its text takes
  // when each character shows in three bytes, as it does on a UTF-8
  // terminal, and notes the field in `later`, for fillLater(). The field is
  // noted without a branch on its kind: where ASCII and GBK names mix at
  // random, such a branch on every line is guessed wrong about as often as
  // the fewer kind comes. A field that is neither ASCII nor GBK characters,
  // and a first field that is not ASCII, are copied as if they were ASCII
  // text and marked in `later` as not fitting: fillLater() then fails, and
  // the lines are written again another way.
  template <bool kWide = false, size_t N, size_t M>
  MIS_ALWAYS_INLINE void adjacentFieldsLater(const char (&first)[N], char separator,
                                             const char (&second)[M], LaterNote& later) {
#if defined(__SSE2__)
    constexpr size_t W = N + M;
    if constexpr (W > 16 && W <= 32 && std::endian::native == std::endian::little) {
      if (second == first + N) {
        auto pair = field_bytes::classPair<N, M, kWide>(first);
        later.misfit |= pair.neither | pair.firstNotAscii();
        char* out = end_;
        std::memcpy(out, first, N);
        out += pair.firstLength;
        *out++ = separator;
        // The field's own bytes go into its room, where fillLater() reads
        // them: a text of GBK characters takes less than its room.
        std::memcpy(out, second, M);
        size_t length = pair.secondLength;
        size_t gbk = pair.template secondStartsNotAscii<sizeof(LaterTexts::Text)>();
        later.note(out, length, gbk);
        end_ = out + kRooms<M>[gbk + length];
        return;
      }
    }
#endif
    static_cast<void>(later);  // nothing is left for it without SSE2
    adjacentFields<kWide>(first, separator, second);
  }
  // Writes the texts that adjacentFieldsLater() left into their rooms,
  // `separator` being the byte before each room. False when a line did not
  // fit, or a text did not fill its room, a character in it showing in other
  // than three bytes or not converted yet: the lines from where `later`
  // began must then be written again, another way.
  MIS_ALWAYS_INLINE bool fillLater(const LaterTexts& later, const LaterNote& note,
                                   char separator) const {
    return note.misfit == 0 && fillTexts(later.texts, note.next, separator, shown_);
  }
  // Record text as the screen shows it: the bytes of `field` up to its zero
  // byte (or all `width` of them), with every control byte and every byte
  // that is no part of a GBK character shown as "?". Text from a file may
  // hold bytes a terminal would take as commands (retitle, clear, answer
  // back).
  void field(const char* field, size_t width) {
    end_ = showField(field, width, end_, gbk_, shown_);
  }

 private:
  friend class Console;
  friend class LineRun;
  ScreenLine(char* end, GbkOutput* gbk, const ShownCharacter* shown)
      : end_(end), gbk_(gbk), shown_(shown) {}
  // What a line calls out of line is handed the line's parts, never the line
  // itself: the compiler then keeps a line in registers and need not reload
  // its end after every byte written.

  // The GBK character at `p` as the terminal shows it, when `p` holds one
  // that has been converted before.
  static const ShownCharacter* known(const ShownCharacter* shown, const char* p, const char* end) {
    auto lead = static_cast<unsigned char>(p[0]);
    if (lead < 0x81 || lead > 0xFE || end - p < 2) return nullptr;
    auto trail = static_cast<unsigned char>(p[1]);
    if (trail < 0x40 || trail > 0xFE || trail == 0x7F) return nullptr;
    const ShownCharacter* s = &shown[lead | trail << 8];
    return s->size != 0 ? s : nullptr;
  }
  // A field of `length` bytes of GBK characters from 0x8181 to 0xFEFE, each
  // through the table of the characters converted before; the byte loop
  // shows a field with one that is not there yet. Each character is one
  // read of its table entry and one write of eight bytes (its shown bytes
  // and one the next character or the line writes over); whether one was
  // not there is asked once, after the field.
  char* showGbk(const char* field, size_t length, size_t width) const {
    static_assert(sizeof(ShownCharacter) == 8 && offsetof(ShownCharacter, bytes) == 1);
    if constexpr (std::endian::native != std::endian::little) {
      return showField(field, width, end_, gbk_, shown_);
    }
    char* out = end_;
    uint64_t missing = 0;  // its top bit set when a size was zero
    const auto* bytes = reinterpret_cast<const unsigned char*>(field);
    for (size_t i = 0; i < length; i += 2) {
      uint16_t character;
      std::memcpy(&character, bytes + i, sizeof character);
      uint64_t entry;
      std::memcpy(&entry, &shown_[character], sizeof entry);
      uint64_t shown = entry >> 8;
      std::memcpy(out, &shown, sizeof shown);
      uint64_t size = entry & 0xFF;
      out += size;
      missing |= size - 1;
    }
    if ((missing >> 63) != 0) return showField(field, width, end_, gbk_, shown_);
    return out;
  }
  // fillLater(): each text is written from its last character to its
  // first, so that no character's bytes are overwritten before they are
  // read, and each character is one read of its table entry and one write
  // of four bytes, its three behind the table's size byte, which lands on
  // the byte before (the last of the character before, written next, or
  // the separator, written again at the end).
  static bool fillTexts(const LaterTexts::Text* text, const LaterTexts::Text* end, char separator,
                        const ShownCharacter* shown) {
    static_assert(sizeof(ShownCharacter) == 8 && offsetof(ShownCharacter, bytes) == 1);
    // Every size is three when the bits all sizes have and the bits any
    // size has are both three's.
    uint64_t sizesAll = ~uint64_t{0};
    uint64_t sizesAny = 3;
    for (; text != end; ++text) {
      char* room = text->room;
      size_t length = text->length;  // even, and not zero
      const char* from = room + length;
      char* to = room + length + length / 2;
      do {
        from -= 2;
        to -= 3;
        uint16_t character;
        std::memcpy(&character, from, sizeof character);
        uint64_t entry;
        std::memcpy(&entry, &shown[character], sizeof entry);
        sizesAll &= entry;
        sizesAny |= entry;
        auto bytes = static_cast<uint32_t>(entry);
        std::memcpy(to - 1, &bytes, sizeof bytes);
      } while (to != room);
      room[-1] = separator;
    }
    return (sizesAll & 3) == 3 && (sizesAny & 0xFF) == 3;
  }
  // The room a text of `length` bytes takes on a converting line: at
  // `length` for ASCII, at sizeof(LaterTexts::Text) + `length` for GBK
  // characters (three bytes for every two).
  template <size_t M>
  static constexpr std::array<uint8_t, 2 * sizeof(LaterTexts::Text)> kRooms = [] {
    static_assert(M < sizeof(LaterTexts::Text));
    std::array<uint8_t, 2 * sizeof(LaterTexts::Text)> rooms{};
    for (size_t length = 0; length <= M; ++length) {
      rooms[length] = static_cast<uint8_t>(length);
      rooms[sizeof(LaterTexts::Text) + length] = static_cast<uint8_t>(length + length / 2);
    }
    return rooms;
  }();
  // 0 to 999 as number() writes them: the digits, then their count.
  struct SmallNumber {
    char digits[3];
    uint8_t count;
  };
  static_assert(sizeof(SmallNumber) == 4);
  static constexpr std::array<SmallNumber, 1000> kSmallNumbers = [] {
    std::array<SmallNumber, 1000> numbers{};
    for (unsigned u = 0; u < numbers.size(); ++u) {
      SmallNumber& n = numbers[u];
      n.count = static_cast<uint8_t>(u >= 100 ? 3 : u >= 10 ? 2 : 1);
      for (unsigned i = n.count, rest = u; i-- > 0; rest /= 10) {
        n.digits[i] = static_cast<char>('0' + rest % 10);
      }
    }
    return numbers;
  }();
  static constexpr char kDigitPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  // The number of decimal digits of `u`: from its bits' count, times
  // log10(2) (1233 / 4096), less one where it is below that power of ten.
  static unsigned decimalDigits(uint32_t u) {
    static constexpr uint32_t kPowers[] = {1,      10,      100,      1000,      10000,
                                           100000, 1000000, 10000000, 100000000, 1000000000};
    uint32_t v = u | 1;  // 0 has one digit, as 1 has
    unsigned t = static_cast<unsigned>(std::bit_width(v)) * 1233 >> 12;
    return t - (v < kPowers[t]) + 1;
  }
  // The first `length` bytes of a field of N, text that the terminal shows
  // as it is: the whole field is copied, in a few fixed moves, and the line
  // moves past the text.
  template <size_t N>
  char* copied(const char (&field)[N], size_t length) const {
    std::memcpy(end_, field, N);
    return end_ + length;
  }
  // Program text from `p` on, through the GBK layer, written at `out`;
  // returns the end of what was written.
  static char* convertRest(GbkOutput* gbk, const char* p, const char* end, char* out);
  // The byte loop behind field(): record text at `out`; returns its end.
  static char* showField(const char* field, size_t width, char* out, GbkOutput* gbk,
                         const ShownCharacter* shown);
  // A control byte or a byte above ASCII at `p`, shown at `out`; returns
  // what follows both (by value, so that the loop keeps them in registers).
  struct Step {
    const char* p;
    char* out;
  };
  static Step unusual(GbkOutput* gbk, const char* p, const char* end, char* out);

  char* end_;
  GbkOutput* gbk_;
  const ShownCharacter* shown_;  // the layer's table, or none
};

}  // namespace mis
