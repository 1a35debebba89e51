// The program's operator new, with a switch that makes large allocations
// fail: memory too short for a large block while small ones still come.
#pragma once

#include <atomic>
#include <cstddef>

namespace mis::test {

// While not 0, every allocation of at least this many bytes throws
// std::bad_alloc.
extern std::atomic<size_t> failingSize;

}  // namespace mis::test
