// The input discipline of the console primitives, from strings.
#include "console/console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "console/codepage.h"
#include "platform/terminal.h"
#include "support/doubles.h"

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

TEST(ConsoleOutput, FormsOfTheFixedTexts) {
  StringInput in("");
  StringOutput out;
  NoTerminal terminal;
  {
    Console console(in, out, terminal);
    console.separator();
    console.printLine("\aERR: Input error, try again.");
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
