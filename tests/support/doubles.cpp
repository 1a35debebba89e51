#include "support/doubles.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace mis::test {

long StringInput::read(char* buffer, size_t size) {
  size_t n = std::min({size, chunk_, data_.size() - pos_});
  std::memcpy(buffer, data_.data() + pos_, n);
  pos_ += n;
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
  long n = ++count_;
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
