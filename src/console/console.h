// The console: the few primitives every dialog is made of (print line, line
// discard, read number, read token, read line, key pause, error line,
// separator block) over injectable input, output and terminal, so that a
// whole dialog can run from a string in a test.
//
// Output is collected in one buffer and written in large blocks; it is
// flushed before every read of input, before every key pause and before the
// terminal's echo changes, so a program driving us through a pipe always sees
// a question before it has to answer it. A terminal that needs the GBK text
// converted gets it converted as it goes into that buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/terminal_text.h"
#include "platform/memory.h"
#include "platform/streams.h"

namespace mis {

class Terminal;
class GbkOutput;
class TextCodec;

// Thrown when standard input (or the keyboard) ends. It unwinds every dialog
// up to the program loop, which ends the program with status 1.
struct EndOfInput {};

// An answer a reading primitive keeps, or why there is none. An answer too
// long for memory is read to its end and dropped, so the question can be
// asked again as after a wrong answer.
enum class AnswerError { None, TooLong, NotRecordText };
struct Answer {
  std::string text;
  AnswerError error = AnswerError::None;
  explicit operator bool() const { return error == AnswerError::None; }
};

class Console {
 public:
  Console(InputSource& in, OutputSink& out, Terminal& terminal);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  void print(std::string_view text);
  void printLine(std::string_view text);
  void printNumber(long long value);
  void separator();

  void lineDiscard();

  // A decimal integer as scanf("%d") reads it; nullopt when the input holds
  // no number there or the number does not fit in 32 bits (its digits are
  // consumed, anything else stays pending).
  std::optional<int32_t> readNumber();
  Answer readToken();
  // A token converted to record text (NotRecordText when it cannot be).
  Answer readRecordText();
  Answer readLine();
  // A read line with the terminal's echo off while it is typed. Its bytes
  // are wiped from the input buffer once taken.
  Answer readSecretLine();
  void keyPause();
  void flush();
  void setTextCodec(const TextCodec* codec) { codec_ = codec; }
  // The terminal takes GBK bytes as they are, though its set is another
  // (the C locale's).
  void setForeignTerminal(bool foreign) { foreign_ = foreign; }
  // How record text shows on this console's screen: converted for its
  // terminal as it is printed, or not.
  ShownAs recordText() const { return recordTextShown(gbk_ != nullptr, foreign_); }

 private:
  // Output leaves in blocks of this size.
  static constexpr size_t kOutputBlock = 1 << 16;

  int peek();
  bool fill();
  Answer readLineAs(bool secret);
  // The most that `size` bytes of text take in the output buffer once
  // converted, with the conversion's scratch room.
  size_t roomFor(size_t size) const { return size * growth_ + slack_; }
  // Where `size` bytes of text go in the output buffer, converted.
  char* room(size_t size) {
    if (outputSize_ - used_ < roomFor(size)) flush();
    return output_.get() + used_;
  }

  InputSource& in_;
  Terminal& terminal_;
  const TextCodec* codec_ = nullptr;
  GbkOutput* gbk_;
  bool foreign_ = false;
  OutputSink& target_;  // the terminal, which takes the text as converted
  size_t growth_;       // the most a byte of text becomes
  size_t slack_;        // and the scratch room the conversion needs
  // Output leaves once a block of it is there (kOutputBlock); behind the
  // block there is room for the largest piece of text that print() writes at
  // once.
  size_t outputSize_;
  std::unique_ptr<char[]> output_;
  size_t used_ = 0;
  // Zeroed, as secret lines pass through it: around a wiped line there are
  // only zero bytes and what was read, never what the memory held before.
  std::unique_ptr<char[]> input_;
  size_t inPos_ = 0;
  size_t inEnd_ = 0;
  bool ended_ = false;
};

}  // namespace mis
