// The program's node allocator for one chain, an arena: nodes are handed out
// one after another from blocks of 2 MiB taken from the system, a deleted
// node is kept for the next insertion, and every block goes back at once
// when the chain is released. A million nodes then cost a few dozen page
// faults on 2 MiB pages instead of a heap allocation each.
#pragma once

#include <cstddef>

#include "stores/linked_store.h"

namespace mis {

// Where an arena's blocks come from (node_chunks_posix.cpp,
// node_chunks_windows.cpp); a test can refuse them.
class ChunkSource {
 public:
  // Every block has this size and is aligned for any node.
  static constexpr size_t kBytes = size_t{2} << 20;
  virtual ~ChunkSource() = default;
  // A block, or null when there is no memory for it.
  virtual void* allocate() = 0;
  virtual void release(void* block) = 0;
};

// Blocks straight from the system, on 2 MiB pages where it has them.
ChunkSource& systemChunks();

class NodeArena final : public NodeAllocator {
 public:
  explicit NodeArena(ChunkSource& chunks = systemChunks()) : chunks_(chunks) {}
  ~NodeArena() override { releaseAll(); }
  NodeArena(const NodeArena&) = delete;
  NodeArena& operator=(const NodeArena&) = delete;

  // A deleted node if there is one, else the next of the current block;
  // null when a new block is needed and cannot be had.
  Student* allocate() override;
  void release(Student* node) override;
  bool releaseAll() override;

 private:
  // The start of every block: the arena's blocks are a list.
  struct Block {
    Block* next;
  };

  ChunkSource& chunks_;
  Block* blocks_ = nullptr;
  Student* unused_ = nullptr;  // the current block's nodes not handed out yet
  Student* end_ = nullptr;
  Student* deleted_ = nullptr;  // linked through `next`
};

}  // namespace mis
