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

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace mis {

// Zeroed memory straight from the system (console_posix.cpp,
// console_windows.cpp), whose pages stay untouched until written; null when
// there is none. The C library's calloc promises that only for a block above
// its own mapping threshold: a smaller one it takes from the heap and clears,
// touching every page.
void* systemZeroedPages(size_t bytes);
void releaseSystemPages(void* base, size_t bytes);

// Memory left as the system gives it: a page is first touched when written,
// so that a large buffer or table of which a session uses little costs
// little (on a virtual machine the first touch of a page costs more than
// filling it). Zeroed() blocks read as zero bytes before they are written.
template <class T>
class UntouchedBlock {
 public:
  explicit UntouchedBlock(size_t size)
      : UntouchedBlock(size, std::malloc(size * sizeof(T)), Source::Heap) {}
  static UntouchedBlock zeroed(size_t size) {
#if MIS_HEAP_BUFFERS
    return UntouchedBlock(size, std::calloc(size, sizeof(T)), Source::Heap);
#else
    return UntouchedBlock(size, systemZeroedPages(size * sizeof(T)), Source::System);
#endif
  }
  T* data() { return data_.get(); }
  const T* data() const { return data_.get(); }
  size_t size() const { return data_.get_deleter().size; }
  T& operator[](size_t i) { return data_[i]; }

 private:
  enum class Source { Heap, System };
  struct Free {
    size_t size;
    Source source;
    void operator()(T* p) const {
      if (source == Source::System) {
        releaseSystemPages(p, size * sizeof(T));
      } else {
        std::free(p);
      }
    }
  };
  UntouchedBlock(size_t size, void* memory, Source source)
      : data_(static_cast<T*>(memory), Free{size, source}) {
    if (memory == nullptr) throw std::bad_alloc();
  }
  std::unique_ptr<T[], Free> data_;
};

class Terminal;
class GbkOutput;

// Thrown when standard input (or the keyboard) ends. It unwinds every dialog
// up to the program loop, which ends the program with status 1.
struct EndOfInput {};

class InputSource {
 public:
  virtual ~InputSource() = default;
  // Reads at most `size` bytes; 0 at the end of input, -1 on an error.
  virtual long read(char* buffer, size_t size) = 0;
};

class OutputSink {
 public:
  virtual ~OutputSink() = default;
  virtual void write(std::string_view bytes) = 0;
  // The GBK layer of a terminal of another set (codepage.h); the console
  // converts with it as it writes, instead of writing through it.
  virtual GbkOutput* gbkConversion() { return nullptr; }
};

// Standard input and output of the real program.
class FdInput : public InputSource {
 public:
  explicit FdInput(int fd) : fd_(fd) {}
  long read(char* buffer, size_t size) override;

 private:
  int fd_;
};

class FdOutput : public OutputSink {
 public:
  explicit FdOutput(int fd) : fd_(fd) {}
  void write(std::string_view bytes) override;

 private:
  int fd_;
};

// An answer a reading primitive keeps, or why there is none. An answer too
// long for memory is read to its end and dropped, so the question can be
// asked again as after a wrong answer.
enum class AnswerError { None, TooLong, NotRecordText };
struct Answer {
  std::string text;
  AnswerError error = AnswerError::None;
  explicit operator bool() const { return error == AnswerError::None; }
};

// Overwrites a secret's bytes and empties it, before its memory is reused or
// given back.
void wipe(std::string& secret);

// Converts what the user types into the record text the program stores (the
// console's code page); nullopt when the text cannot be held there. The
// default keeps every byte.
class TextCodec {
 public:
  virtual ~TextCodec() = default;
  virtual std::optional<std::string> toRecordText(std::string_view typed) const {
    return std::string(typed);
  }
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
  // `message` is the whole line, "\aERR: " included.
  void errorLine(std::string_view message) { printLine(message); }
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
  // Output goes into `memory`, lent by its owner until returnBuffer(),
  // instead of the console's own buffer, and leaves each time nearly all of
  // it is full: a listing of a large file then takes a few writes instead of
  // hundreds. False, and nothing changes, when the memory holds less than
  // the console's own buffer or memory is already borrowed.
  bool borrowBuffer(std::span<char> memory);
  // Writes what the borrowed memory holds and goes back to the console's own
  // buffer; the memory is not touched again.
  void returnBuffer();

  void setTextCodec(const TextCodec* codec) { codec_ = codec; }

 private:
  // Output leaves in blocks of this size.
  static constexpr size_t kOutputBlock = 1 << 16;

  int peek();
  int get();
  bool fill();
  Answer readLineAs(bool secret);
  // The most that `size` bytes of text take in the output buffer once
  // converted, with the conversion's scratch room.
  size_t roomFor(size_t size) const { return size * growth_ + slack_; }
  // Writes what the output buffer holds, and has output go into `size`
  // bytes at `buffer` from then on, in blocks that leave room behind them
  // for the largest piece of text that print() writes at once.
  void useBuffer(char* buffer, size_t size);
  // Where `size` bytes of text go in the output buffer, converted.
  char* room(size_t size) {
    if (bufferSize_ - used_ < roomFor(size)) flush();
    return buffer_ + used_;
  }

  InputSource& in_;
  Terminal& terminal_;
  const TextCodec* codec_ = nullptr;
  GbkOutput* gbk_;
  OutputSink& target_;  // the terminal, which takes the text as converted
  size_t growth_;       // the most a byte of text becomes
  size_t slack_;        // and the scratch room the conversion needs
  UntouchedBlock<char> output_;
  // Where output goes: the console's own buffer, or memory borrowed for a
  // while (borrowBuffer), written each time a block of it is full.
  char* buffer_;
  size_t bufferSize_;
  size_t block_ = kOutputBlock;  // as useBuffer() sets it for the own buffer
  size_t used_ = 0;
  // Zeroed, as secret lines pass through it: around a wiped line there are
  // only zero bytes and what was read, never what the memory held before.
  UntouchedBlock<char> input_;
  size_t inPos_ = 0;
  size_t inEnd_ = 0;
  bool ended_ = false;
};

}  // namespace mis
