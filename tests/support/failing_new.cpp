// Replaces the global operator new (single and array) for the whole test
// program: the switch is checked, then the allocation goes to the definition
// that would have served it (the C++ library's, or the sanitizer's), which
// the matching operator delete then releases as usual.
#include "support/failing_new.h"

#include <dlfcn.h>

#include <new>

namespace mis::test {
std::atomic<size_t> failingSize{0};
}  // namespace mis::test

namespace {

using New = void* (*)(std::size_t);

void* allocate(std::size_t size, New next) {
  size_t failing = mis::test::failingSize.load(std::memory_order_relaxed);
  if (next == nullptr || (failing != 0 && size >= failing)) throw std::bad_alloc();
  return next(size);
}

}  // namespace

void* operator new(std::size_t size) {
  static const New next = reinterpret_cast<New>(dlsym(RTLD_NEXT, "_Znwm"));
  return allocate(size, next);
}
void* operator new[](std::size_t size) {
  static const New next = reinterpret_cast<New>(dlsym(RTLD_NEXT, "_Znam"));
  return allocate(size, next);
}
