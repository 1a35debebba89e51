// The input discipline of the console primitives, from strings.
#include "console/console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "console/codepage.h"
#include "console/terminal.h"
#include "support/doubles.h"
#include "support/texts.h"

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace mis::test {
namespace {

// Runs the primitives named by `ops` (N number, T token, L line, D discard)
// and writes down what each received: a number or token as itself, a failed
// number as "-", a line in brackets, a discard as "d"; "EOF" where input ended.
std::vector<std::string> drive(const std::string& input, const std::string& ops) {
  StringInput in(input, 3);
  StringOutput out;
  NoTerminal terminal;
  Console console(in, out, terminal);
  std::vector<std::string> got;
  try {
    for (char op : ops) {
      switch (op) {
        case 'N': {
          std::optional<int32_t> n = console.readNumber();
          got.push_back(n ? std::to_string(*n) : "-");
          break;
        }
        case 'T':
          got.push_back(console.readToken().text);
          break;
        case 'L':
          got.push_back("[" + console.readLine().text + "]");
          break;
        case 'D':
          console.lineDiscard();
          got.push_back("d");
          break;
      }
    }
  } catch (const EndOfInput&) {
    got.push_back("EOF");
  }
  return got;
}

// The console's input buffer and the conversion table are zeroed blocks of
// which a session uses little: making one must not touch its pages (a
// zeroed block from the C library's heap is cleared page by page, and on a
// virtual machine every first touch of a page is costly).
TEST(ConsoleMemory, AZeroedBlockReadsAsZeroAndIsNotTouchedWhenMade) {
  constexpr size_t kSize = size_t{1} << 16;
#if !defined(_WIN32) && !MIS_HEAP_BUFFERS
  rusage before{};
  getrusage(RUSAGE_SELF, &before);
  UntouchedBlock<char> block = UntouchedBlock<char>::zeroed(kSize);
  rusage after{};
  getrusage(RUSAGE_SELF, &after);
  // Sixteen pages cleared would be sixteen faults at least.
  EXPECT_LT(after.ru_minflt - before.ru_minflt, 4);
#else
  UntouchedBlock<char> block = UntouchedBlock<char>::zeroed(kSize);
#endif
  ASSERT_EQ(block.size(), kSize);
  EXPECT_TRUE(std::all_of(block.data(), block.data() + kSize, [](char c) { return c == 0; }));
  // Written and read back at both ends; a moved block keeps its memory.
  block[0] = 'a';
  block[kSize - 1] = 'z';
  UntouchedBlock<char> moved = std::move(block);
  EXPECT_EQ(moved[0], 'a');
  EXPECT_EQ(moved[kSize - 1], 'z');
  EXPECT_EQ(moved.size(), kSize);
}

TEST(ConsoleInput, DisciplineTable) {
  struct Case {
    std::string input;
    std::string ops;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      // A number leaves its line end pending; a read line then reads nothing.
      {"12\nabc\n", "NL", {"12", "[]"}},
      {"12\nabc\n", "NDL", {"12", "d", "[abc]"}},
      // Numbers and tokens skip white space and line ends, also blank lines.
      {"\n\n  \t 7 x\n", "NT", {"7", "x"}},
      {"\n\n\nword\n", "T", {"word"}},
      // scanf-style numbers: sign, digits, the rest stays pending.
      {"-5\n", "N", {"-5"}},
      {"+8\n", "N", {"8"}},
      {"12abc\n", "NL", {"12", "[abc]"}},
      {"abc\n", "NL", {"-", "[abc]"}},
      {"-\n", "N", {"-"}},
      {"2147483647 -2147483648\n", "NN", {"2147483647", "-2147483648"}},
      // Out of range: a wrong answer, all its digits consumed.
      {"2147483648 5\n", "NN", {"-", "5"}},
      {"99999999999999999999 5\n", "NN", {"-", "5"}},
      {"-2147483649\n", "NL", {"-", "[]"}},
      // Type-ahead: values on one line are taken without a new line.
      {"1 2\n", "NN", {"1", "2"}},
      {"S001 Li\n", "TT", {"S001", "Li"}},
      {"1 2\n3\n", "NDN", {"1", "d", "3"}},
      // A read line keeps spaces and takes the whole line, however long.
      {"my data.dat\n", "L", {"[my data.dat]"}},
      {std::string(100000, 'p') + "\nnext\n",
       "LDL",
       {"[" + std::string(100000, 'p') + "]", "d", "[next]"}},
      {std::string(100000, 't') + " z\n", "TT", {std::string(100000, 't'), "z"}},
      {"\n", "L", {"[]"}},
      // A lone carriage return and a NUL byte are ordinary characters in a line.
      {"a\rb\n", "L", {"[a\rb]"}},
      {std::string("a\0b\n", 4), "L", {std::string("[a\0b]", 5)}},
      // A carriage return is white space to a token.
      {"ab\rcd\n", "TT", {"ab", "cd"}},
      // End of input: at a discard, at the start of every read.
      {"", "N", {"EOF"}},
      {"  \n ", "N", {"EOF"}},
      {"", "T", {"EOF"}},
      {"", "L", {"EOF"}},
      {"abc", "D", {"EOF"}},
      // A value at the very end still arrives; the next question ends.
      {"42", "ND", {"42", "EOF"}},
      {"pw", "LD", {"[pw]", "EOF"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(drive(c.input, c.ops), c.expected) << "input: " << c.input << " ops: " << c.ops;
  }
}

TEST(ConsoleInput, DiscardKeepsNothingOfALongLine) {
  // A megabyte line is dropped in blocks; the next line is intact.
  std::string input(1 << 20, 'x');
  input += "\n7\n";
  EXPECT_EQ(drive(input, "DN"), (std::vector<std::string>{"d", "7"}));
}

// A field of /proc/self/status in kilobytes ("VmRSS", "VmHWM"), -1 if absent.
long statusKilobytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  }
  return -1;
}

TEST(ConsoleInput, LongLinesAreDroppedWithoutBeingKept) {
  // A 64 MB line: a discard drops it without keeping it; a token and a read
  // line take all of it, since answers are used whole.
  for (char op : {'D', 'T', 'L'}) {
    {
      std::ofstream reset("/proc/self/clear_refs");
      reset << "5";  // resets the peak resident size
      if (!reset.flush()) {
        GTEST_SKIP() << "cannot reset the peak resident size here";
      }
    }
    long before = statusKilobytes("VmRSS");
    ASSERT_GT(before, 0);
    const size_t length = size_t{64} << 20;
    LongLineInput in(op == 'D' ? "" : "\n", length, "\n7\n");
    StringOutput out;
    NoTerminal terminal;
    Console console(in, out, terminal);
    if (op == 'D') console.lineDiscard();
    if (op == 'T') {
      EXPECT_EQ(console.readToken().text.size(), length);
    }
    if (op == 'L') {
      console.lineDiscard();
      EXPECT_EQ(console.readLine().text.size(), length);
    }
    EXPECT_EQ(console.readNumber(), 7) << op;
    if (op == 'D') {
      EXPECT_LT(statusKilobytes("VmHWM") - before, 8 * 1024) << "kilobytes more at the peak";
    }
  }
}

// Records how much output had been written when each read of input happened.
class WatchingInput : public InputSource {
 public:
  WatchingInput(std::string data, const StringOutput& out) : data_(std::move(data)), out_(out) {}
  long read(char* buffer, size_t size) override {
    seen.push_back(out_.text);
    size_t n = 0;
    while (n < size && pos_ < data_.size()) {
      buffer[n++] = data_[pos_];
      if (data_[pos_++] == '\n') break;
    }
    return static_cast<long>(n);
  }
  std::vector<std::string> seen;

 private:
  std::string data_;
  size_t pos_ = 0;
  const StringOutput& out_;
};

TEST(ConsoleOutput, EveryQuestionIsOutBeforeInputIsRead) {
  StringOutput out;
  WatchingInput in("1\n2\n", out);
  NoTerminal terminal;
  Console console(in, out, terminal);
  console.printLine("First?");
  console.readNumber();
  console.lineDiscard();
  console.printLine("Second?");
  console.print("open line");
  console.keyPause();
  EXPECT_EQ(out.text, "First?\nSecond?\nopen line");  // flushed for the pause
  console.readNumber();
  ASSERT_GE(in.seen.size(), 2u);
  EXPECT_EQ(in.seen[0], "First?\n");
  EXPECT_EQ(in.seen[1], "First?\nSecond?\nopen line");
  EXPECT_EQ(terminal.pauses, 1);
}

// Output written into borrowed memory is what the console's own buffer
// gives, on both kinds of terminal, in blocks as large as the memory holds;
// what the console printed before goes first, and once the memory is
// returned it is not touched again. Memory smaller than the console's own
// buffer, or a second loan, is refused.
TEST(ConsoleOutput, BorrowedMemoryCarriesTheOutputInLargerBlocks) {
  std::string text;
  for (int i = 0; i < 40000; ++i) text += "line " + std::to_string(i) + " \xD5\xC5\xCE\xB0\n";
  for (bool utf8 : {false, true}) {
    auto show = [&](std::vector<char>* memory) {
      StringOutput terminal;
      ProgramOutput out(terminal, utf8);
      StringInput in("");
      NoTerminal keys;
      Console console(in, out.sink(), keys);
      console.print("before ");
      if (memory != nullptr) {
        std::vector<char> small(64 * 1024);
        EXPECT_FALSE(console.borrowBuffer(small));
        EXPECT_TRUE(console.borrowBuffer(*memory));
        EXPECT_FALSE(console.borrowBuffer(*memory));
      }
      console.print(text.substr(0, text.size() / 2));
      for (int i = 0; i < 1000; ++i) console.printNumber(i);
      if (memory != nullptr) {
        console.returnBuffer();
        std::fill(memory->begin(), memory->end(), 'X');
      }
      console.printLine(text.substr(text.size() / 2));
      console.flush();
      return terminal;
    };
    StringOutput own = show(nullptr);
    std::vector<char> memory(1 << 20);
    StringOutput lent = show(&memory);
    EXPECT_TRUE(sameText(lent.text, own.text)) << "utf8 " << utf8;
    EXPECT_GT(lent.largestWrite, own.largestWrite) << "utf8 " << utf8;
    EXPECT_LE(lent.largestWrite, memory.size()) << "utf8 " << utf8;
  }
}

TEST(ConsoleOutput, FormsOfTheFixedTexts) {
  StringInput in("");
  StringOutput out;
  NoTerminal terminal;
  {
    Console console(in, out, terminal);
    console.separator();
    console.errorLine("\aERR: Input error, try again.");
    console.printNumber(-2147483648LL);
  }
  EXPECT_EQ(out.text,
            "\n" + std::string(48, '*') + "\n\n\aERR: Input error, try again.\n-2147483648");
}

TEST(ConsoleInput, SecretLineTurnsEchoOffOnlyWhileTyped) {
  StringInput in("secret word\n");
  StringOutput out;
  NoTerminal terminal;
  Console console(in, out, terminal);
  EXPECT_EQ(console.readSecretLine().text, "secret word");
  EXPECT_EQ(terminal.echoOff, 1);
  EXPECT_EQ(terminal.echoOn, 1);
}

TEST(ConsoleOutput, FieldsShowAsScreenText) {
  struct Case {
    size_t width;
    std::string field;  // at least `width` bytes
    std::string shown;
  };
  // Shown up to a zero byte or the width.
  const Case cases[] = {
      {6, std::string("S01\0\x1b[", 6), "S01"},
      {6, "abcdef", "abcdef"},
      {6, "\x1b[2J\a\x7f", "?[2J??"},
      {6, "\t\n\r\x01\x1f ", "????? "},
      // Whole GBK characters stay, whatever their trail byte; a lone high
      // byte, and a lead byte without its trail, do not.
      {6, "\xC4\xD0\x81\x40\x81\x9B", "\xC4\xD0\x81\x40\x81\x9B"},
      {6,
       "\x80\xFF\x9B"
       "0m ",
       "???0m "},
      {6, "\x81\x7F\x81\x1B\x81 ", "????? "},
      {6, "ab\xC4\xD0\xC5\xAE", "ab\xC4\xD0\xC5\xAE"},
      {6, "abc\xC4\xD0\xC5\xAE", "abc\xC4\xD0?"},  // its trail byte is past the width
      // Wider fields are read eight bytes at a time: whatever byte of them
      // comes first, and after them.
      {11, "S0000000123", "S0000000123"},
      {11, std::string("S0000000\0\x1b[", 11), "S0000000"},
      {11, std::string("abc\0defghij", 11), "abc"},
      {11, "abcdefg\x7f\x1b[m", "abcdefg??[m"},
      {11, "\x1b]0;pwn\a\x1b]2", "?]0;pwn??]2"},
      {11, "abcdefg\xC4\xD0\x80y", "abcdefg\xC4\xD0?y"},
      {10, "\xD5\xC5\xCE\xB0\xC0\xEE\xC4\xC8\x81\x1b", "\xD5\xC5\xCE\xB0\xC0\xEE\xC4\xC8??"},
  };
  for (const Case& c : cases) {
    ASSERT_GE(c.field.size(), c.width);
    StringInput in("");
    StringOutput out;
    NoTerminal terminal;
    {
      Console console(in, out, terminal);
      ScreenLine line = console.startLine(c.width);
      line.field(c.field.data(), c.width);
      console.endLine(line);
    }
    EXPECT_EQ(out.text, c.shown) << ::testing::PrintToString(c.field);
  }
}

// What a console shows of `items`, each written as a line by `show`, each
// twice (the second time a converting terminal's table already holds its
// characters).
// Runs `use` on a console with no input that writes to `out`, through the
// conversion to UTF-8 when `utf8`; all is written when it returns.
template <class Use>
void onConsole(OutputSink& out, bool utf8, Use use) {
  StringInput in("");
  NoTerminal terminal;
  std::optional<GbkOutput> gbk;
  if (utf8) gbk.emplace(out, kUtf8);
  Console console(in, gbk ? static_cast<OutputSink&>(*gbk) : out, terminal);
  use(console);
}

// What a console shows of `items`, each written as a line by `show`, each
// twice (the second time a converting terminal's table already holds its
// characters).
template <class T, class Show>
std::string showTwice(const std::vector<T>& items, bool utf8, size_t room, Show show) {
  StringOutput out;
  onConsole(out, utf8, [&](Console& console) {
    for (int pass = 0; pass < 2; ++pass) {
      for (const T& item : items) {
        ScreenLine line = console.startLine(room);
        show(line, item);
        line.ascii('\n');
        console.endLine(line);
      }
    }
  });
  return out.text;
}

// Fields of N bytes, a line each: written whole, or through the byte loop.
template <size_t N>
std::string showFields(const std::vector<std::array<char, N>>& fields, bool utf8, bool whole) {
  return showTwice(fields, utf8, N + 1, [whole](ScreenLine& line, const std::array<char, N>& f) {
    const auto& field = *reinterpret_cast<const char(*)[N]>(f.data());
    if (whole) {
      line.field(field);
    } else {
      line.field(field, N);
    }
  });
}

template <size_t N>
std::array<char, N> fieldOf(std::string_view bytes) {
  std::array<char, N> field{};
  std::copy_n(bytes.begin(), std::min(bytes.size(), N), field.begin());
  return field;
}

// A record's fields are shown whole where they are all printable ASCII or all
// GBK characters of two high bytes, and through the byte loop otherwise: the
// screen must not tell the two apart.
TEST(ConsoleOutput, WholeFieldsShowAsTheByteLoopShowsThem) {
  // The text's end is found from two overlapping words; a field's bytes after
  // its zero byte are never shown.
  const std::vector<std::array<char, 11>> numbers = {
      fieldOf<11>("S0000000123"),
      fieldOf<11>(std::string_view("S00000001\0\x1b", 11)),
      fieldOf<11>(std::string_view("abc\0\x1b[2J\x80\xff\x7f", 11)),
      fieldOf<11>("abcdefgh\x1b"),
      fieldOf<11>("\xC0\xEE\xC4\xC8\xD5\xC5\xCE\xB0\xC0\xEE\xC4"),
      fieldOf<11>("\xC0\xEE\xC4\xC8\xD5\xC5\xCE\xB0\xC0\xEE"),
      fieldOf<11>(""),
  };
  EXPECT_EQ(showFields(numbers, false, true), showFields(numbers, false, false));
  std::string once =
      "S0000000123\nS00000001\nabc\nabcdefgh?\n"
      "\xC0\xEE\xC4\xC8\xD5\xC5\xCE\xB0\xC0\xEE?\n"
      "\xC0\xEE\xC4\xC8\xD5\xC5\xCE\xB0\xC0\xEE\n\n";
  EXPECT_EQ(showFields(numbers, false, true), once + once);

  // Names: GBK, ASCII, both, and the bytes that are neither, at every place.
  const std::vector<std::array<char, 10>> names = {
      fieldOf<10>("\xC0\xEE\xC4\xC8"),                          // 李娜
      fieldOf<10>("\xD5\xC5\xCE\xB0\xC0\xEE\xC4\xC8\xD5\xC5"),  // five characters, no zero
      fieldOf<10>("Emma"),
      fieldOf<10>("Li\xC4\xC8"),
      fieldOf<10>("\xC0\xEE\xC4"),      // a lead byte without its trail
      fieldOf<10>("\xC0\xEE\x80\xC8"),  // 0x80 cannot lead
      fieldOf<10>("\xC0\xEE\xFF\xC8"),  // nor can 0xFF
      fieldOf<10>("\x81\x40\x81\x7E"),  // trail bytes below 0x80
      fieldOf<10>("\xC0\xEE\x1b[8m"),
      fieldOf<10>("\x9b"
                  "31m"),
  };
  EXPECT_EQ(showFields(names, false, true), showFields(names, false, false));
  EXPECT_EQ(showFields(names, true, true), showFields(names, true, false));
  EXPECT_EQ(showFields(std::vector{names[0]}, true, true),
            "\xE6\x9D\x8E\xE5\xA8\x9C\n\xE6\x9D\x8E\xE5\xA8\x9C\n");  // 李娜, twice

  // Many fields of bytes drawn from every class, with the zero byte anywhere.
  const char alphabet[] = {'a',    'Z',    '0',    ' ',    '~',    '\0',   '\x1b', '\x7f',
                           '\x80', '\xff', '\x81', '\xfe', '\xC4', '\xD0', '\x40', '\x9b'};
  std::mt19937 random(15);
  std::vector<std::array<char, 11>> drawn11(4000);
  std::vector<std::array<char, 10>> drawn10(4000);
  auto draw = [&](auto& field) {
    // Mostly high bytes or mostly ASCII, as names are, with now and then one
    // of the others.
    bool high = random() % 2 == 0;
    for (char& c : field) {
      unsigned pick = random() % 16;
      c = pick < 12 ? (high ? "\xC4\xD0\x81\xfe"[pick % 4] : "aZ0 ~"[pick % 5])
                    : alphabet[random() % sizeof alphabet];
    }
    field[random() % field.size()] = random() % 2 ? '\0' : field[0];
  };
  for (auto& f : drawn11) draw(f);
  for (auto& f : drawn10) draw(f);
  for (bool utf8 : {false, true}) {
    EXPECT_EQ(showFields(drawn11, utf8, true), showFields(drawn11, utf8, false)) << utf8;
    EXPECT_EQ(showFields(drawn10, utf8, true), showFields(drawn10, utf8, false)) << utf8;
  }
}

// Two fields side by side, as a record's number and name lie.
struct FieldPair {
  char first[11];
  char second[10];
};
static_assert(offsetof(FieldPair, second) == 11);

// How a pair is shown: each field through the byte loop, both classed in
// one go, or classed with the wider instruction set.
enum class Classing { kEach, kTogether, kWide };

#if MIS_WIDE_BYTES
[[MIS_WIDE_TARGET, gnu::flatten]] void showWide(ScreenLine& line, const FieldPair& pair) {
  line.adjacentFields<true>(pair.first, '\t', pair.second);
}
#endif

// Each pair as one line.
std::string showPairs(const std::vector<FieldPair>& pairs, bool utf8, Classing classing) {
  return showTwice(pairs, utf8, sizeof(FieldPair) + 1,
                   [classing](ScreenLine& line, const FieldPair& pair) {
                     switch (classing) {
                       case Classing::kEach:
                         line.field(pair.first, sizeof pair.first);
                         line.ascii('\t');
                         line.field(pair.second, sizeof pair.second);
                         break;
                       case Classing::kTogether:
                         line.adjacentFields(pair.first, '\t', pair.second);
                         break;
                       case Classing::kWide:
#if MIS_WIDE_BYTES
                         showWide(line, pair);
#endif
                         break;
                     }
                   });
}

// The ways this processor can class a pair together.
std::vector<Classing> togetherClassings() {
  std::vector<Classing> ways = {Classing::kTogether};
  if (haveWideBytes()) ways.push_back(Classing::kWide);
  return ways;
}

FieldPair pairOf(std::string_view first, std::string_view second) {
  FieldPair pair{};
  std::copy_n(first.begin(), std::min(first.size(), sizeof pair.first), pair.first);
  std::copy_n(second.begin(), std::min(second.size(), sizeof pair.second), pair.second);
  return pair;
}

// A record's number and name, classed together, show as each shows alone:
// where one ends, bytes after its zero, a text that fills its field, each
// class on either side.
TEST(ConsoleOutput, AdjacentFieldsShowAsEachShowsAlone) {
  const std::vector<FieldPair> pairs = {
      pairOf("S0000000123", "Emma"),
      pairOf("S0000000123", "\xD5\xC5\xCE\xB0\xC0\xEE\xC4\xC8\xD5\xC5"),  // both full
      pairOf(std::string_view("S1\0\x1b[2J\x80\xff", 9), std::string_view("Li\0\x1b", 4)),
      pairOf("", ""),
      pairOf("\xC0\xEE\xC4\xC8\xD5\xC5\xCE\xB0\xC0\xEE", "\xC0\xEE\xC4"),  // odd name
      pairOf("\xC0\xEE\xC4\xC8\xD5\xC5\xCE\xB0\xC0\xEE\xC4", "Emma"),      // odd number
      pairOf("S0001\x1b]0;x\a", "\xC0\xEE\x80\xC8"),
      pairOf("S0001",
             "\x9b"
             "31m"),
      pairOf("abc\x7f", "\xC0\xEE\xFF\xC8"),
  };
  std::string expected =
      "S0000000123\tEmma\n"
      "S0000000123\t\xD5\xC5\xCE\xB0\xC0\xEE\xC4\xC8\xD5\xC5\n"
      "S1\tLi\n"
      "\t\n"
      "\xC0\xEE\xC4\xC8\xD5\xC5\xCE\xB0\xC0\xEE\t\xC0\xEE?\n"
      "\xC0\xEE\xC4\xC8\xD5\xC5\xCE\xB0\xC0\xEE?\tEmma\n"
      "S0001?]0;x?\t\xC0\xEE??\n"  // a lone 0xC8 at the end is no character
      "S0001\t?31m\n"
      "abc?\t\xC0\xEE??\n";
  for (Classing together : togetherClassings()) {
    SCOPED_TRACE(static_cast<int>(together));
    EXPECT_EQ(showPairs(pairs, false, together), expected + expected);
    EXPECT_EQ(showPairs(pairs, true, together), showPairs(pairs, true, Classing::kEach));
  }

  // Many pairs of bytes drawn from every class, with the zero bytes anywhere.
  std::mt19937 random(21);
  std::vector<FieldPair> drawn(6000);
  for (FieldPair& pair : drawn) {
    for (std::span<char> field : {std::span<char>(pair.first), std::span<char>(pair.second)}) {
      bool high = random() % 2 == 0;
      for (char& c : field) {
        unsigned pick = random() % 16;
        c = pick < 13 ? (high ? "\xC4\xD0\x81\xfe"[pick % 4] : "aZ0 ~"[pick % 5])
                      : "\0\x1b\x7f\x80\xff\x40\x9b"[random() % 7];
      }
      if (random() % 3 != 0) field[random() % field.size()] = '\0';
    }
  }
  for (bool utf8 : {false, true}) {
    std::string each = showPairs(drawn, utf8, Classing::kEach);
    for (Classing together : togetherClassings()) {
      EXPECT_EQ(showPairs(drawn, utf8, together), each)
          << utf8 << " " << static_cast<int>(together);
    }
  }
}

// A short text prepared once shows as text() shows it, on both kinds of
// terminal, whether its characters were converted before or not: ASCII, GBK
// characters (the gender labels), a byte that is no part of one.
TEST(ConsoleOutput, APreparedTextShowsAsTextShows) {
  const std::vector<std::string> texts = {
      "",         "\t",     "ab\tc",    "\xC4\xD0\t", "\xC5\xAE\t", "\xD5\xC5\xCE\xB0",
      "\xC0\xEE", "\x80\t", "\xC0\x07",
  };
  for (bool utf8 : {false, true}) {
    std::string prepared = showTwice(texts, utf8, 40, [](ScreenLine& line, const std::string& t) {
      ShownText shown = line.prepare(t);
      line.shown(shown);
      line.shown(shown);
    });
    std::string plain = showTwice(texts, utf8, 40, [](ScreenLine& line, const std::string& t) {
      line.text(t);
      line.text(t);
    });
    EXPECT_EQ(prepared, plain) << utf8;
  }
}

// Numbers are written as std::to_chars writes them, at every digit count and
// at both ends of the range.
TEST(ConsoleOutput, NumbersAreWrittenAsToCharsWritesThem) {
  std::vector<int32_t> values = {0, INT32_MIN, INT32_MAX, INT32_MIN + 1};
  // Every value around the scores' range, which has a table of its own.
  for (int32_t v = -1001; v <= 1001; ++v) values.push_back(v);
  for (int64_t power = 1; power <= 1000000000; power *= 10) {
    for (int64_t v : {power - 1, power, power + 1, 2 * power, 9 * power}) {
      if (v <= INT32_MAX) {
        values.push_back(static_cast<int32_t>(v));
        values.push_back(static_cast<int32_t>(-v));
      }
    }
  }
  std::mt19937 random(32);
  for (int i = 0; i < 2000; ++i) values.push_back(static_cast<int32_t>(random()));
  StringInput in("");
  StringOutput out;
  NoTerminal terminal;
  std::string expected;
  {
    Console console(in, out, terminal);
    for (int32_t value : values) {
      ScreenLine line = console.startLine(12);
      line.number(value);
      line.ascii(' ');
      console.endLine(line);
      char digits[12];
      expected.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
      expected += ' ';
    }
  }
  EXPECT_EQ(out.text, expected);
}

// The writes a sink receives, each whole.
class BlockOutput : public OutputSink {
 public:
  void write(std::string_view bytes) override { blocks.emplace_back(bytes); }
  std::vector<std::string> blocks;
};

// A run of lines gives the sink the same blocks as a line started and ended
// at a time, in both kinds of terminal, with lines of every length up to the
// room asked for.
TEST(ConsoleOutput, ARunOfLinesWritesTheBlocksOfSingleLines) {
  auto write = [](bool utf8, bool run) {
    BlockOutput out;
    onConsole(out, utf8, [run](Console& console) {
      std::mt19937 random(7);
      const std::string text = "\xC0\xEE\xC4\xC8 Emma \xD5\xC5\xCE\xB0 0123456789 ";
      auto lineOf = [&](ScreenLine& line) {
        size_t length = random() % 64;
        for (size_t i = 0; i < length; ++i) line.ascii('a' + static_cast<char>(i % 26));
        line.text(std::string_view(text).substr(0, random() % 16 * 2));
        line.ascii('\n');
      };
      if (run) {
        LineRun lines(console, 64 + 32);
        for (int i = 0; i < 20000; ++i) lineOf(lines.next());
      } else {
        for (int i = 0; i < 20000; ++i) {
          ScreenLine line = console.startLine(64 + 32);
          lineOf(line);
          console.endLine(line);
        }
      }
      console.print("end\n");
    });
    return out.blocks;
  };
  for (bool utf8 : {false, true}) {
    std::vector<std::string> single = write(utf8, false);
    EXPECT_GT(single.size(), 10u) << utf8;
    EXPECT_EQ(write(utf8, true), single) << utf8;
  }
}

// Both ways of classing a field's bytes agree (this machine may use the one
// with sixteen bytes side by side, another the one a word at a time).
TEST(FieldBytes, TheTwoWaysOfClassingAgree) {
  std::mt19937_64 random(28);
  const uint8_t bytes[] = {0x00, 0x01, 0x1F, 0x20, 0x41, 0x7E, 0x7F, 0x80,
                           0x81, 0x9B, 0xC4, 0xD0, 0xFE, 0xFF, 0x40, 0x60};
  auto check = [&](auto width) {
    constexpr size_t N = decltype(width)::value;
    for (int i = 0; i < 200000; ++i) {
      std::array<uint8_t, N> field;
      // Runs of one class, as names are, and now and then anything.
      bool high = random() % 2 == 0;
      for (uint8_t& b : field) {
        uint64_t pick = random();
        b = pick % 8 != 0
                ? static_cast<uint8_t>(high ? 0x81 + pick / 8 % 0x7E : 0x20 + pick / 8 % 0x5F)
                : bytes[pick / 8 % sizeof bytes];
      }
      uint64_t head;
      uint64_t tail;
      std::memcpy(&head, field.data(), 8);
      std::memcpy(&tail, field.data() + N - 8, 8);
      size_t length = random() % (N + 1);
      field_bytes::Marks words = field_bytes::fieldMarksByWords<N>(head, tail, length);
      field_bytes::Marks marks = field_bytes::fieldMarks<N>(head, tail, length);
      ASSERT_EQ(words.notAscii != 0, marks.notAscii != 0) << i;
      ASSERT_EQ(words.notGbk != 0, marks.notGbk != 0) << i;
    }
  };
  check(std::integral_constant<size_t, 10>{});
  check(std::integral_constant<size_t, 11>{});
}

// Keeps the buffer the console reads into, to see what stays in it.
class WatchedBuffer : public InputSource {
 public:
  WatchedBuffer(std::string data, size_t chunk) : in_(std::move(data), chunk) {}
  long read(char* buffer, size_t size) override {
    this->buffer = buffer;
    this->size = size;
    return in_.read(buffer, size);
  }
  const char* buffer = nullptr;
  size_t size = 0;

 private:
  StringInput in_;
};

TEST(ConsoleInput, SecretBytesAreWipedFromTheInputBuffer) {
  // In one block, and cut over many reads; what comes after the secret stays.
  struct Case {
    size_t chunk;
    std::string lastRead;  // the buffer's start once the secret is taken
  };
  const Case cases[] = {{1 << 16, "\n" + std::string(9, '\0') + "\nafter\n"}, {5, "\nafte"}};
  for (const Case& c : cases) {
    WatchedBuffer in("\nhunter2 x\nafter\n", c.chunk);
    StringOutput out;
    NoTerminal terminal;
    Console console(in, out, terminal);
    console.lineDiscard();
    EXPECT_EQ(console.readSecretLine().text, "hunter2 x");
    ASSERT_NE(in.buffer, nullptr);
    EXPECT_EQ(std::string(in.buffer, c.lastRead.size()), c.lastRead) << "chunk " << c.chunk;
    EXPECT_EQ(std::count(in.buffer + c.lastRead.size(), in.buffer + in.size, '\0'),
              static_cast<long>(in.size - c.lastRead.size()))
        << "chunk " << c.chunk;
    console.lineDiscard();
    EXPECT_EQ(console.readLine().text, "after");
  }
}

}  // namespace
}  // namespace mis::test
