// The arena's blocks on POSIX: mapped from the system, aligned to 2 MiB and
// marked for huge pages, so that the first touch of a block costs one page
// fault instead of 512.
#include "platform/memory.h"

#include <sys/mman.h>

#include <cstdint>

namespace mis {

namespace {

class SystemChunks final : public ChunkSource {
 public:
  void* allocate() override {
    // Map a block more than needed, then cut it to a 2 MiB-aligned start.
    void* mapped =
        mmap(nullptr, 2 * kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    auto* start = static_cast<char*>(mapped);
    char* base = start + (kBytes - reinterpret_cast<uintptr_t>(start) % kBytes) % kBytes;
    if (base > start) munmap(start, static_cast<size_t>(base - start));
    munmap(base + kBytes, static_cast<size_t>(start + kBytes - base));
#ifdef MADV_HUGEPAGE
    madvise(base, kBytes, MADV_HUGEPAGE);  // a system without huge pages refuses; fine
#endif
    return base;
  }
  void release(void* block) override { munmap(block, kBytes); }
};

}  // namespace

ChunkSource& systemChunks() {
  static SystemChunks chunks;
  return chunks;
}

}  // namespace mis
