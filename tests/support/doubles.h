// Stand-ins for the outside world that the tests and the session fuzzer run
// the program on: input from a string, output into a string, no keyboard, and
// a heap of nodes that fails or acts at a chosen allocation. Nothing here
// depends on GoogleTest, so the fuzzer links it too.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/gbk.h"
#include "platform/terminal.h"
#include "stores/linked_store.h"

namespace mis::test {

// Input from a string; `chunk` limits each read to show that nothing depends
// on how the bytes arrive.
class StringInput : public InputSource {
 public:
  explicit StringInput(std::string data, size_t chunk = 1 << 16)
      : data_(std::move(data)), chunk_(chunk) {}
  long read(char* buffer, size_t size) override;
  // The bytes the console has taken so far (it reads ahead in blocks).
  size_t consumed() const { return pos_; }

 private:
  std::string data_;
  size_t chunk_;
  size_t pos_ = 0;
};

// `before`, then a line of `length` bytes of 'x', then `after`; made as it
// is read, so that nothing holds the long line but the program.
class LongLineInput : public InputSource {
 public:
  LongLineInput(std::string before, size_t length, std::string after)
      : before_(std::move(before)), length_(length), after_(std::move(after)) {}
  long read(char* buffer, size_t size) override;

 private:
  std::string before_;
  size_t length_;
  std::string after_;
  size_t pos_ = 0;
};

// A terminal that speaks UTF-8, by its character set's name.
#ifdef _WIN32
inline constexpr Charset kUtf8 = 65001;
#else
inline constexpr Charset kUtf8 = "UTF-8";
#endif

class StringOutput : public OutputSink {
 public:
  void write(std::string_view bytes) override { text.append(bytes); }
  std::string text;
};

// No keyboard at all, as a script has it: pauses go on at once. The calls
// are counted.
class NoTerminal : public Terminal {
 public:
  bool waitKey(const std::function<void()>& ready) override;
  void setEcho(bool on, const std::function<void()>& ready) override;
  int pauses = 0;
  int echoOn = 0;
  int echoOff = 0;
};

// Nodes from the heap, with the live ones counted, and the allocations
// numbered from 1 so that one of them can fail (memory running out for a
// moment), all from one on can fail (memory gone), or one can run an action
// first (the world changing while a store is filled).
class TestNodes : public NodeAllocator {
 public:
  // Never fails; only counts.
  TestNodes() = default;
  // Allocation `n` fails, the others succeed; 0 means none fails.
  static TestNodes failingOnly(long n) { return TestNodes(n, n); }
  // Allocation `n` and every later one fail.
  static TestNodes failingFrom(long n) { return TestNodes(n, -1); }
  // `action` runs when allocation `n` is asked for; every allocation succeeds.
  static TestNodes actingAt(long n, std::function<void()> action);

  Student* allocate() override;
  void release(Student* node) override;

  // Nodes allocated and not yet released.
  long live() const { return live_; }

 private:
  TestNodes(long failFrom, long failUntil) : failFrom_(failFrom), failUntil_(failUntil) {}

  long failFrom_ = 0;   // first failing allocation; 0: none
  long failUntil_ = 0;  // last failing allocation; -1: no last one
  long actAt_ = 0;
  std::function<void()> action_;
  long count_ = 0;
  long live_ = 0;
};

}  // namespace mis::test
