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

Student* NodePool::newNode() {
  if (source_ == NodeSource::OneAllocationEach) return heapNodeAllocator().allocate();
  if (deleted_ != nullptr) {
    Student* node = deleted_;
    deleted_ = node->next;
    --deletedCount_;
    if (deleted_ == nullptr) {
      ready_ = asideBegin_;
      readyEnd_ = asideEnd_;
    }
    return node;
  }
  // No node is ready: the current chunk is used up.
  if (!openChunk(std::clamp(nodesInChunks_, kFirstChunkNodes, kMaxChunkNodes))) return nullptr;
  return ready_++;
}

void NodePool::release(Student* node) {
  if (source_ == NodeSource::OneAllocationEach) return heapNodeAllocator().release(node);
  if (node == nullptr) return;
  if (deleted_ == nullptr) {
    asideBegin_ = ready_;
    asideEnd_ = readyEnd_;
    ready_ = readyEnd_ = nullptr;
  }
  node->next = deleted_;
  deleted_ = node;
  ++deletedCount_;
}

void NodePool::expect(size_t nodes) {
  if (source_ == NodeSource::OneAllocationEach) return;
  size_t left = deleted_ != nullptr ? static_cast<size_t>(asideEnd_ - asideBegin_)
                                    : static_cast<size_t>(readyEnd_ - ready_);
  if (deletedCount_ + left >= nodes) return;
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
      auto* first = reinterpret_cast<Student*>(static_cast<char*>(block.base) + kNodesOffset);
      if (deleted_ != nullptr) {
        asideBegin_ = first;
        asideEnd_ = first + count;
      } else {
        ready_ = first;
        readyEnd_ = first + count;
      }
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
  ready_ = readyEnd_ = asideBegin_ = asideEnd_ = deleted_ = nullptr;
  deletedCount_ = 0;
  endLoan();
  return true;
}

}  // namespace mis
