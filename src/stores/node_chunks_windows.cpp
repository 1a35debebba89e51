// The pool's chunks on Windows: a page or more is committed memory of its
// own from VirtualAlloc, released whole; smaller blocks come from the heap.
// (Large pages need a privilege that a user's account does not have.)
#include <windows.h>

#include <new>

#include "stores/node_pool.h"

namespace mis {

namespace {

size_t pageSize() {
  static const size_t size = [] {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return static_cast<size_t>(info.dwPageSize);
  }();
  return size;
}

class SystemChunks final : public ChunkSource {
 public:
  Block allocate(size_t bytes) override {
    const size_t page = pageSize();
    if (bytes < page) return {::operator new(bytes, std::nothrow), bytes};
    bytes = (bytes + page - 1) / page * page;
    void* base = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (base == nullptr) return {};
    return {base, bytes};
  }

  void release(Block block) override {
    if (block.bytes < pageSize()) {
      ::operator delete(block.base);
    } else {
      VirtualFree(block.base, 0, MEM_RELEASE);
    }
  }
};

}  // namespace

ChunkSource& systemChunks() {
  static SystemChunks chunks;
  return chunks;
}

}  // namespace mis
