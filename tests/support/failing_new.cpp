// Replaces the global operator new and delete for the whole test program
// (in a file of their own, so that no caller here sees both halves inlined).
#include "support/failing_new.h"

#include <cstdlib>
#include <new>

namespace mis::test {
std::atomic<size_t> failingSize{0};
}  // namespace mis::test

void* operator new(std::size_t size) {
  size_t failing = mis::test::failingSize.load(std::memory_order_relaxed);
  if (failing != 0 && size >= failing) throw std::bad_alloc();
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
