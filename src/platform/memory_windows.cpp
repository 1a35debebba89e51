// The arena's blocks on Windows: committed memory of their own from
// VirtualAlloc, released whole. (Large pages need a privilege that a user's
// account does not have.)
#include "platform/memory.h"

#include <windows.h>

namespace mis {

namespace {

class SystemChunks final : public ChunkSource {
 public:
  void* allocate() override {
    return VirtualAlloc(nullptr, kBytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  }
  void release(void* block) override { VirtualFree(block, 0, MEM_RELEASE); }
};

}  // namespace

ChunkSource& systemChunks() {
  static SystemChunks chunks;
  return chunks;
}

}  // namespace mis
