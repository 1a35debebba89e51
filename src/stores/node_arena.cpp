#include "stores/node_arena.h"

#if defined(__SANITIZE_ADDRESS__)
#define MIS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MIS_ASAN 1
#endif
#endif
#if MIS_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace mis {

namespace {

// Memory of the arena that is no node in use is marked unusable for
// AddressSanitizer, so that it reports a use of a deleted node, or a node
// deleted twice, as it does for the heap.
void mark(void* memory, size_t bytes, bool inUse) {
#if MIS_ASAN
  if (inUse) {
    ASAN_UNPOISON_MEMORY_REGION(memory, bytes);
  } else {
    ASAN_POISON_MEMORY_REGION(memory, bytes);
  }
#else
  static_cast<void>(memory), static_cast<void>(bytes), static_cast<void>(inUse);
#endif
}

// Nodes start behind the block's header, aligned for a node.
constexpr size_t kFirstNode =
    (sizeof(void*) + alignof(Student) - 1) / alignof(Student) * alignof(Student);
constexpr size_t kNodesPerBlock = (ChunkSource::kBytes - kFirstNode) / sizeof(Student);

}  // namespace

Student* NodeArena::allocate() {
  if (Student* node = deleted_) {
    mark(node, sizeof *node, true);
    deleted_ = node->next;
    return node;
  }
  if (unused_ == end_) {
    void* memory = chunks_.allocate();
    if (memory == nullptr) return nullptr;
    auto* block = static_cast<Block*>(memory);
    block->next = blocks_;
    blocks_ = block;
    unused_ = reinterpret_cast<Student*>(static_cast<char*>(memory) + kFirstNode);
    end_ = unused_ + kNodesPerBlock;
    mark(unused_, kNodesPerBlock * sizeof(Student), false);
  }
  mark(unused_, sizeof(Student), true);
  return unused_++;
}

void NodeArena::release(Student* node) {
  if (node == nullptr) return;
  node->next = deleted_;
  deleted_ = node;
  mark(node, sizeof *node, false);
}

bool NodeArena::releaseAll() {
  while (Block* block = blocks_) {
    blocks_ = block->next;
    // The system may hand the memory out again, to anyone.
    mark(block, ChunkSource::kBytes, true);
    chunks_.release(block);
  }
  unused_ = end_ = deleted_ = nullptr;
  return true;
}

}  // namespace mis
