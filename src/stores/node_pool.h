// The program's node allocator for one chain: nodes handed out in sequence
// from large chunks, the first sized from the data file being loaded, deleted
// nodes kept for reuse, and every chunk returned at once when the chain is
// released. A million nodes then cost a few dozen page faults on 2 MiB pages
// instead of one heap allocation and a fresh 4 KiB page every hundred nodes.
#pragma once

#include <cstddef>

#include "stores/linked_store.h"

namespace mis {

// Where a pool's chunks come from.
class ChunkSource {
 public:
  struct Block {
    void* base = nullptr;
    size_t bytes = 0;  // at least the bytes asked for
  };
  virtual ~ChunkSource() = default;
  // A block of at least `bytes` bytes aligned for any node, or a null base
  // when there is no memory for it.
  virtual Block allocate(size_t bytes) = 0;
  virtual void release(Block block) = 0;
};

// The system's chunks (node_chunks_posix.cpp, node_chunks_windows.cpp):
// blocks of a page or more straight from the system, on 2 MiB pages where it
// has them, and smaller ones from the heap.
ChunkSource& systemChunks();

// How a pool gets its nodes. Sanitizer and fuzz builds give every node an
// allocation of its own by default, so that they see a use after free or a
// double free of a node.
enum class NodeSource { Chunks, OneAllocationEach };
#if MIS_NODE_PER_ALLOCATION
inline constexpr NodeSource kDefaultNodeSource = NodeSource::OneAllocationEach;
#else
inline constexpr NodeSource kDefaultNodeSource = NodeSource::Chunks;
#endif

class NodePool final : public NodeAllocator {
 public:
  explicit NodePool(NodeSource source = kDefaultNodeSource, ChunkSource& chunks = systemChunks())
      : source_(source), chunks_(chunks) {}
  ~NodePool() override { releaseAll(); }
  NodePool(const NodePool&) = delete;
  NodePool& operator=(const NodePool&) = delete;

  void release(Student* node) override;
  // Opens a chunk for `nodes` nodes unless the pool has that many left.
  void expect(size_t nodes) override;
  bool releaseAll() override;

  // The largest chunk asked for at once; more nodes take more chunks.
  static constexpr size_t kMaxChunkNodes = (size_t{1} << 30) / sizeof(Student);

 private:
  // A deleted node if there is one, else the next one of the current chunk.
  // A chunk that cannot be had is asked for again at half the size, down to
  // a single node: null only when not even that is there.
  //
  // The current chunk's nodes not yet handed out are the ready nodes that
  // allocate() takes without a call, while no deleted node waits; while one
  // does, they are put aside, so that deleted nodes come back first.
  Student* newNode() override;
  // Opens a chunk for `nodes` nodes, or for fewer when that fails; false
  // when not even one node's chunk can be had.
  bool openChunk(size_t nodes);

  // The start of every chunk: the chunks of the pool are a list.
  struct ChunkHeader {
    ChunkHeader* next;
    ChunkSource::Block block;
  };

  NodeSource source_;
  ChunkSource& chunks_;
  ChunkHeader* chunkList_ = nullptr;
  size_t nodesInChunks_ = 0;
  // The current chunk's nodes put aside while deleted nodes wait.
  Student* asideBegin_ = nullptr;
  Student* asideEnd_ = nullptr;
  // Deleted nodes, linked through `next`.
  Student* deleted_ = nullptr;
  size_t deletedCount_ = 0;
};

}  // namespace mis
