// The program's node allocator for one chain, an arena: nodes are handed out
// one after another from blocks of 2 MiB taken from the system, a deleted
// node is kept for the next insertion, and every block goes back at once
// when the chain is released. A million nodes then cost a few dozen page
// faults on 2 MiB pages instead of a heap allocation each.
#pragma once

#include <cstddef>

#include "platform/memory.h"
#include "stores/linked_store.h"

namespace mis {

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
