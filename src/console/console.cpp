// Console primitives over buffered input and output.
#include "console/console.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <new>

#include "console/codepage.h"
#include "platform/terminal.h"

namespace mis {

namespace {

constexpr size_t kInputBlock = 1 << 16;
// A text is written into the output buffer in pieces of at most kPiece
// bytes, and a screen line is shorter than that.
constexpr size_t kPiece = 1 << 12;

// The white space scanf skips in the C locale.
bool isSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Appends to a secret without leaving a copy of it in memory given back: a
// buffer it outgrows is wiped first.
void appendSecret(std::string& secret, const char* bytes, size_t size) {
  if (secret.capacity() - secret.size() < size) {
    std::string grown;
    grown.reserve(std::max(2 * secret.capacity(), secret.size() + size));
    grown.append(secret);
    wipe(secret);
    secret.swap(grown);
  }
  secret.append(bytes, size);
}

}  // namespace

Console::Console(InputSource& in, OutputSink& out, Terminal& terminal)
    : in_(in),
      terminal_(terminal),
      gbk_(gbkConversionOf(out)),
      target_(gbk_ ? gbk_->terminal() : out),
      growth_(gbk_ ? GbkOutput::kGrowth : 1),
      slack_(gbk_ ? GbkOutput::kSlack : 0),
      outputSize_(kOutputBlock + roomFor(kPiece)),
      output_(new char[outputSize_]),
      input_(new char[kInputBlock]()) {}

Console::~Console() { flush(); }

void Console::print(std::string_view text) {
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    const char* stop = p + std::min(kPiece, static_cast<size_t>(end - p));
    char* out = room(static_cast<size_t>(stop - p));
    if (gbk_) {
      // A character cut by the end of a piece goes with the next one.
      p = gbk_->convert(p, stop, out, stop == end);
    } else {
      out = std::copy(p, stop, out);
      p = stop;
    }
    used_ = static_cast<size_t>(out - output_.get());
  }
  if (used_ >= kOutputBlock) flush();
}

void Console::printLine(std::string_view text) {
  print(text);
  *room(1) = '\n';
  if (++used_ >= kOutputBlock) flush();
}

void Console::printNumber(long long value) {
  char* out = room(20);
  used_ = static_cast<size_t>(std::to_chars(out, out + 20, value).ptr - output_.get());
  if (used_ >= kOutputBlock) flush();
}

void Console::separator() { printLine("\n************************************************\n"); }

void Console::flush() {
  if (used_ == 0) return;
  target_.write(std::string_view(output_.get(), used_));
  used_ = 0;
}

bool Console::fill() {
  if (ended_) return false;
  flush();
  long n = in_.read(input_.get(), kInputBlock);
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

void Console::lineDiscard() {
  for (;;) {
    if (inPos_ == inEnd_ && !fill()) throw EndOfInput{};
    const char* start = input_.get() + inPos_;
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

Answer Console::readToken() {
  int c;
  while (isSpace(c = peek())) ++inPos_;
  if (c < 0) throw EndOfInput{};
  Answer answer;
  try {
    for (;;) {
      const char* start = input_.get() + inPos_;
      size_t n = 0;
      while (inPos_ + n < inEnd_ && !isSpace(static_cast<unsigned char>(start[n]))) ++n;
      answer.text.append(start, n);
      inPos_ += n;
      if (inPos_ < inEnd_ || !fill()) break;
    }
  } catch (const std::bad_alloc&) {
    // Memory ran out while the token was kept: drop the whole of it.
    std::string().swap(answer.text);
    while ((c = peek()) >= 0 && !isSpace(c)) ++inPos_;
    answer.error = AnswerError::TooLong;
  }
  return answer;
}

Answer Console::readRecordText() {
  Answer typed = readToken();
  if (!typed || codec_ == nullptr) return typed;
  try {
    std::optional<std::string> text = codec_->toRecordText(typed.text);
    if (!text) return {std::string(), AnswerError::NotRecordText};
    return {std::move(*text)};
  } catch (const std::bad_alloc&) {
    return {std::string(), AnswerError::TooLong};
  }
}

Answer Console::readLine() { return readLineAs(false); }

Answer Console::readSecretLine() {
  EchoOff hidden(terminal_, [this] { flush(); });
  return readLineAs(true);
}

Answer Console::readLineAs(bool secret) {
  if (peek() < 0) throw EndOfInput{};
  Answer answer;
  // Where the consumed bytes of a secret begin in the input buffer; they are
  // wiped before the buffer is filled again and once the line is taken.
  size_t secretFrom = inPos_;
  auto take = [&](bool keep) {
    for (;;) {
      if (inPos_ == inEnd_) {
        if (secret) wipeBytes(input_.get() + secretFrom, inEnd_ - secretFrom);
        secretFrom = 0;
        if (!fill()) return;
      }
      const char* start = input_.get() + inPos_;
      const void* newline = std::memchr(start, '\n', inEnd_ - inPos_);
      size_t n = newline ? static_cast<size_t>(static_cast<const char*>(newline) - start)
                         : inEnd_ - inPos_;
      if (keep && secret) {
        appendSecret(answer.text, start, n);
      } else if (keep) {
        answer.text.append(start, n);
      }
      inPos_ += n;
      if (newline) return;
    }
  };
  try {
    take(true);
  } catch (const std::bad_alloc&) {
    // Memory ran out while the line was kept: drop the whole of it.
    wipe(answer.text);
    std::string().swap(answer.text);
    answer.error = AnswerError::TooLong;
    take(false);
  }
  if (secret) wipeBytes(input_.get() + secretFrom, inPos_ - secretFrom);
  return answer;
}

void Console::keyPause() {
  if (!terminal_.waitKey([this] { flush(); })) throw EndOfInput{};
}

}  // namespace mis
