// The pool's chunks on POSIX: a page or more is mapped from the system, and
// from 2 MiB on aligned to 2 MiB and marked for huge pages, so that the
// first touch of each 2 MiB costs one page fault instead of 512.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <new>

#include "stores/node_pool.h"

namespace mis {

namespace {

constexpr size_t kHugePage = size_t{2} << 20;

size_t pageSize() {
  static const size_t size = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return size;
}

class SystemChunks final : public ChunkSource {
 public:
  Block allocate(size_t bytes) override {
    const size_t page = pageSize();
    if (bytes < page) {
      // Less than a page, down to a single node: the heap may still have it.
      return {::operator new(bytes, std::nothrow), bytes};
    }
    bytes = (bytes + page - 1) / page * page;
    if (bytes < kHugePage) return {map(bytes), bytes};
    // Map a huge page more than asked, then cut it to a 2 MiB-aligned start.
    auto* start = static_cast<char*>(map(bytes + kHugePage));
    if (start == nullptr) return {};
    auto address = reinterpret_cast<uintptr_t>(start);
    char* base = start + ((kHugePage - address % kHugePage) % kHugePage);
    if (base > start) munmap(start, static_cast<size_t>(base - start));
    munmap(base + bytes, static_cast<size_t>(start + kHugePage - base));
#ifdef MADV_HUGEPAGE
    madvise(base, bytes, MADV_HUGEPAGE);  // a system without huge pages refuses; fine
#endif
    return {base, bytes};
  }

  void release(Block block) override {
    if (block.bytes < pageSize()) {
      ::operator delete(block.base);
    } else {
      munmap(block.base, block.bytes);
    }
  }

 private:
  static void* map(size_t bytes) {
    void* base = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return base == MAP_FAILED ? nullptr : base;
  }
};

}  // namespace

ChunkSource& systemChunks() {
  static SystemChunks chunks;
  return chunks;
}

}  // namespace mis
