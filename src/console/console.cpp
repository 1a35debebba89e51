// Console primitives over buffered input and output.
#include "console/console.h"

#include <charconv>
#include <cstring>

#include "console/terminal.h"

namespace mis {

namespace {

constexpr size_t kInputBlock = 1 << 16;
constexpr size_t kOutputBlock = 1 << 16;

// The white space scanf skips in the C locale.
bool isSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

Console::Console(InputSource& in, OutputSink& out, Terminal& terminal)
    : in_(in), out_(out), terminal_(terminal), input_(kInputBlock) {
  pending_.reserve(kOutputBlock + 256);
}

Console::~Console() { flush(); }

void Console::print(std::string_view text) {
  pending_.append(text);
  if (pending_.size() >= kOutputBlock) flush();
}

void Console::printLine(std::string_view text) {
  pending_.append(text);
  pending_.push_back('\n');
  if (pending_.size() >= kOutputBlock) flush();
}

void Console::printNumber(long long value) {
  char digits[24];
  auto result = std::to_chars(digits, digits + sizeof digits, value);
  print(std::string_view(digits, static_cast<size_t>(result.ptr - digits)));
}

void Console::separator() { printLine("\n************************************************\n"); }

void Console::flush() {
  if (pending_.empty()) return;
  out_.write(pending_);
  pending_.clear();
}

bool Console::fill() {
  if (ended_) return false;
  flush();
  long n = in_.read(input_.data(), input_.size());
  if (n <= 0) {
    // A read error ends the dialog like the end of input: there is nothing
    // more to read either way.
    ended_ = true;
    return false;
  }
  inPos_ = 0;
  inEnd_ = static_cast<size_t>(n);
  return true;
}

int Console::peek() {
  if (inPos_ == inEnd_ && !fill()) return -1;
  return static_cast<unsigned char>(input_[inPos_]);
}

int Console::get() {
  int c = peek();
  if (c >= 0) ++inPos_;
  return c;
}

void Console::lineDiscard() {
  for (;;) {
    if (inPos_ == inEnd_ && !fill()) throw EndOfInput{};
    const char* start = input_.data() + inPos_;
    const void* newline = std::memchr(start, '\n', inEnd_ - inPos_);
    if (newline != nullptr) {
      inPos_ += static_cast<size_t>(static_cast<const char*>(newline) - start) + 1;
      return;
    }
    inPos_ = inEnd_;
  }
}

std::optional<int32_t> Console::readNumber() {
  int c;
  while (isSpace(c = peek())) ++inPos_;
  if (c < 0) throw EndOfInput{};
  bool negative = false;
  if (c == '+' || c == '-') {
    negative = c == '-';
    ++inPos_;
    c = peek();
  }
  if (c < '0' || c > '9') return std::nullopt;
  // Every digit is taken even when the value no longer fits, so that an
  // overlong number is one wrong answer and not the start of the next one.
  int64_t value = 0;
  bool overflow = false;
  while (c >= '0' && c <= '9') {
    if (!overflow) {
      value = value * 10 + (c - '0');
      if (value > int64_t{INT32_MAX} + 1) overflow = true;
    }
    ++inPos_;
    c = peek();
  }
  if (negative) value = -value;
  if (overflow || value > INT32_MAX || value < INT32_MIN) return std::nullopt;
  return static_cast<int32_t>(value);
}

std::string Console::readToken() {
  int c;
  while (isSpace(c = peek())) ++inPos_;
  if (c < 0) throw EndOfInput{};
  std::string token;
  while ((c = peek()) >= 0 && !isSpace(c)) {
    token.push_back(static_cast<char>(c));
    ++inPos_;
  }
  return token;
}

std::optional<std::string> Console::readRecordText() {
  std::string typed = readToken();
  if (codec_ == nullptr) return typed;
  return codec_->toRecordText(typed);
}

std::string Console::readLine() {
  std::string line;
  int c = peek();
  if (c < 0) throw EndOfInput{};
  for (;;) {
    if (inPos_ == inEnd_ && !fill()) break;
    const char* start = input_.data() + inPos_;
    const void* newline = std::memchr(start, '\n', inEnd_ - inPos_);
    size_t n =
        newline ? static_cast<size_t>(static_cast<const char*>(newline) - start) : inEnd_ - inPos_;
    line.append(start, n);
    inPos_ += n;
    if (newline) break;
  }
  return line;
}

std::string Console::readSecretLine() {
  EchoOff hidden(terminal_, [this] { flush(); });
  return readLine();
}

void Console::keyPause() {
  if (!terminal_.waitKey([this] { flush(); })) throw EndOfInput{};
}

}  // namespace mis
