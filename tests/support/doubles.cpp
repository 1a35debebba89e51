/*
 * Feeds the program scripted input and counts its use of the terminal and the node heap. Each
 * input keeps a running position and returns 0 once its bytes are used up.
 */
#include "support/doubles.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace mis::test {

long StringInput::read(char* buffer, size_t size) {
  // Ten bytes with a chunk of 4 reach a large buffer as 4, 4, 2, then 0.
  size_t n = std::min({size, chunk_, data_.size() - pos_});
  std::memcpy(buffer, data_.data() + pos_, n);
  pos_ += n;
  return static_cast<long>(n);
}

long LongLineInput::read(char* buffer, size_t size) {
  // One read may span all three parts: "ab", a length of 3 and "c" fill a large buffer with
  // "abxxxc" and return 6.
  size_t n = 0;
  while (n < size) {
    if (pos_ < before_.size()) {
      size_t k = std::min(size - n, before_.size() - pos_);
      std::memcpy(buffer + n, before_.data() + pos_, k);
      n += k, pos_ += k;
    } else if (pos_ < before_.size() + length_) {
      size_t k = std::min(size - n, before_.size() + length_ - pos_);
      std::memset(buffer + n, 'x', k);
      n += k, pos_ += k;
    } else {
      size_t at = pos_ - before_.size() - length_;
      size_t k = std::min(size - n, after_.size() - at);
      if (k == 0) break;
      std::memcpy(buffer + n, after_.data() + at, k);
      n += k, pos_ += k;
    }
  }
  return static_cast<long>(n);
}

bool NoTerminal::waitKey(const std::function<void()>& ready) {
  ready();
  ++pauses;
  return true;
}

void NoTerminal::setEcho(bool on, const std::function<void()>& ready) {
  on ? ++echoOn : ++echoOff;
  ready();
}

TestNodes TestNodes::actingAt(long n, std::function<void()> action) {
  TestNodes nodes;
  nodes.actAt_ = n;
  nodes.action_ = std::move(action);
  return nodes;
}

Student* TestNodes::allocate() {
  // Failed requests use up a number too, so after failingOnly(4) the fifth request succeeds.
  long n = ++count_;
  // The number is already taken, so an allocation inside the action gets the next one and cannot
  // start it again.
  if (n == actAt_) action_();
  if (failFrom_ > 0 && n >= failFrom_ && (failUntil_ < 0 || n <= failUntil_)) return nullptr;
  Student* node = heapNodeAllocator().allocate();
  if (node != nullptr) ++live_;
  return node;
}

void TestNodes::release(Student* node) {
  if (node != nullptr) --live_;
  heapNodeAllocator().release(node);
}

}  // namespace mis::test
