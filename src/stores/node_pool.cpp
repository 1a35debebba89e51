#include "stores/node_pool.h"

#include <algorithm>
#include <cstdint>

namespace mis {

namespace {
// Nodes start behind the chunk's header, aligned for a node.
constexpr size_t kNodesOffset =
    (sizeof(void*) + sizeof(ChunkSource::Block) + alignof(Student) - 1) / alignof(Student) *
    alignof(Student);
// Without a word of how many nodes are coming, the first chunk is a page and
// each further one as large as all before it.
constexpr size_t kFirstChunkNodes = (4096 - kNodesOffset) / sizeof(Student);
}  // namespace

Student* NodePool::allocate() {
  if (source_ == NodeSource::OneAllocationEach) return heapNodeAllocator().allocate();
  if (deleted_ != nullptr) {
    Student* node = deleted_;
    deleted_ = node->next;
    --deletedCount_;
    return node;
  }
  if (unused_ == end_ && !openChunk(std::clamp(nodesInChunks_, kFirstChunkNodes, kMaxChunkNodes))) {
    return nullptr;
  }
  return unused_++;
}

void NodePool::release(Student* node) {
  if (source_ == NodeSource::OneAllocationEach) return heapNodeAllocator().release(node);
  if (node == nullptr) return;
  node->next = deleted_;
  deleted_ = node;
  ++deletedCount_;
}

void NodePool::expect(size_t nodes) {
  if (source_ == NodeSource::OneAllocationEach) return;
  if (deletedCount_ + static_cast<size_t>(end_ - unused_) >= nodes) return;
  // What is left of the current chunk stays unused until the chunks go.
  openChunk(std::min(nodes, kMaxChunkNodes));
}

bool NodePool::openChunk(size_t nodes) {
  static_assert(sizeof(ChunkHeader) <= kNodesOffset);
  for (size_t n = std::max<size_t>(nodes, 1);; n /= 2) {
    ChunkSource::Block block = chunks_.allocate(kNodesOffset + n * sizeof(Student));
    if (block.base != nullptr) {
      auto* header = static_cast<ChunkHeader*>(block.base);
      *header = {chunkList_, block};
      chunkList_ = header;
      size_t count = (block.bytes - kNodesOffset) / sizeof(Student);
      unused_ = reinterpret_cast<Student*>(static_cast<char*>(block.base) + kNodesOffset);
      end_ = unused_ + count;
      nodesInChunks_ += count;
      return true;
    }
    if (n == 1) return false;
  }
}

bool NodePool::releaseAll() {
  if (source_ == NodeSource::OneAllocationEach) return false;
  while (chunkList_ != nullptr) {
    ChunkSource::Block block = chunkList_->block;
    chunkList_ = chunkList_->next;
    chunks_.release(block);
  }
  nodesInChunks_ = 0;
  unused_ = end_ = deleted_ = nullptr;
  deletedCount_ = 0;
  return true;
}

}  // namespace mis
