// The linked store's arena: nodes from blocks, deleted nodes used again,
// every block given back at once, and no node when no block can be had.
#include "stores/node_arena.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "datagen.h"

namespace mis::test {
namespace {

// The system's blocks, counted, up to `limit` of them at a time.
class CountedChunks : public ChunkSource {
 public:
  explicit CountedChunks(size_t limit = SIZE_MAX) : limit(limit) {}
  void* allocate() override {
    if (live == limit) return nullptr;
    void* block = systemChunks().allocate();
    if (block != nullptr) ++live;
    return block;
  }
  void release(void* block) override {
    --live;
    systemChunks().release(block);
  }
  size_t limit;
  size_t live = 0;
};

// Enough nodes for three blocks: each is a node of its own, usable, and
// deleted ones come back before new ones; releasing all gives back every
// block, and the arena then starts again.
TEST(NodeArena, NodesAcrossBlocksDeletedOnesComeBackAllGoAtOnce) {
  CountedChunks chunks;
  NodeArena arena(chunks);
  const size_t count = 3 * ChunkSource::kBytes / sizeof(Student) - 10;
  std::vector<Student*> nodes;
  for (size_t i = 0; i < count; ++i) {
    Student* node = arena.allocate();
    ASSERT_NE(node, nullptr) << i;
    node->iSerial = static_cast<int32_t>(i);
    node->next = nullptr;
    nodes.push_back(node);
  }
  EXPECT_EQ(chunks.live, 3u);
  EXPECT_EQ(std::set<Student*>(nodes.begin(), nodes.end()).size(), count);
  for (size_t i = 0; i < count; ++i) ASSERT_EQ(nodes[i]->iSerial, static_cast<int32_t>(i));
  arena.release(nodes[5]);
  arena.release(nodes[count - 1]);
  EXPECT_EQ(arena.allocate(), nodes[count - 1]);
  EXPECT_EQ(arena.allocate(), nodes[5]);
  EXPECT_TRUE(arena.releaseAll());
  EXPECT_EQ(chunks.live, 0u);
  ASSERT_NE(arena.allocate(), nullptr);
  EXPECT_EQ(chunks.live, 1u);
}

// Without a block there is no node, until a deleted node or a block is
// there again; a linked store loads what fits and says the rest found no
// memory.
TEST(NodeArena, NoBlockNoNode) {
  CountedChunks chunks(1);
  NodeArena arena(chunks);
  const size_t perBlock = ChunkSource::kBytes / sizeof(Student);
  std::vector<Data> records = datagen::randomRecords(perBlock + 5);
  LinkedStore store(arena);
  ASSERT_TRUE(store.prepareLoading());
  size_t placed = 0;
  while (placed < records.size() && store.place(records[placed])) ++placed;
  // The head node and the records fill the block, but for its header.
  EXPECT_LT(placed, records.size());
  EXPECT_GE(placed + 1, perBlock - 1);
  EXPECT_EQ(store.place(records[placed]).error, StoreError::NoMemory);
  store.removeAt(1);
  ASSERT_TRUE(store.prepareInsert(0)) << "the deleted node";
  store.completeInsert(0);
  EXPECT_EQ(store.prepareInsert(0).error, StoreError::NoMemory);
  chunks.limit = 2;
  EXPECT_TRUE(store.prepareInsert(0));
  store.release();
  EXPECT_EQ(chunks.live, 0u);
}

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer a deleted node is out of bounds until it is handed
// out again, as freed heap memory is.
TEST(NodeArenaDeathTest, AddressSanitizerSeesADeletedNodeUsed) {
  EXPECT_DEATH(
      {
        NodeArena arena;
        Student* node = arena.allocate();
        arena.release(node);
        volatile int32_t serial = node->iSerial;
        static_cast<void>(serial);
      },
      "use-after-poison");
}
#endif

}  // namespace
}  // namespace mis::test
