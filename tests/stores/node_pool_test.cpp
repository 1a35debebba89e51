// The node pool: nodes in sequence from chunks, deleted nodes reused, smaller
// chunks when a large one cannot be had, every chunk returned at once.
#include "stores/node_pool.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

#include "datagen.h"
#include "support/fixture.h"

namespace mis::test {
namespace {

static_assert(sizeof(Student) == 40, "a node is a record and a pointer");

// The system's chunks, refusing blocks larger than `limit`, with a record
// of every size asked for and of the blocks not yet returned.
class LimitedChunks : public ChunkSource {
 public:
  size_t limit = SIZE_MAX;
  long chunksLeft = LONG_MAX;  // then every block is refused
  std::vector<size_t> asked;
  long out = 0;

  Block allocate(size_t bytes) override {
    asked.push_back(bytes);
    if (bytes > limit || chunksLeft == 0) return {};
    --chunksLeft;
    Block block = systemChunks().allocate(bytes);
    if (block.base != nullptr) ++out;
    return block;
  }
  void release(Block block) override {
    --out;
    systemChunks().release(block);
  }
};

// Fills a node as loading does, so that a node handed out twice shows.
void fill(Student* node, int32_t serial) {
  *node = Student{};
  node->iSerial = serial;
}

TEST(NodePool, NodesFollowEachOtherAndDeletedOnesComeBack) {
  LimitedChunks chunks;
  NodePool pool(NodeSource::Chunks, chunks);
  Student* a = pool.allocate();
  Student* b = pool.allocate();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(b, a + 1) << "a node costs its own 40 bytes";
  fill(a, 1);
  fill(b, 2);
  pool.release(a);
  pool.release(b);
  EXPECT_EQ(pool.allocate(), b);
  EXPECT_EQ(pool.allocate(), a);
  EXPECT_EQ(pool.allocate(), b + 1);
  EXPECT_EQ(chunks.asked.size(), 1u);
}

TEST(NodePool, AWordOfTheCountOpensOneChunkForAll) {
  LimitedChunks chunks;
  NodePool pool(NodeSource::Chunks, chunks);
  const size_t count = 100000;
  pool.expect(count);
  ASSERT_EQ(chunks.asked.size(), 1u);
  EXPECT_GE(chunks.asked[0], count * sizeof(Student));
  EXPECT_LT(chunks.asked[0], count * sizeof(Student) + 4096);
  std::vector<Student*> nodes;
  for (size_t i = 0; i < count; ++i) {
    nodes.push_back(pool.allocate());
    fill(nodes.back(), static_cast<int32_t>(i));
  }
  for (size_t i = 1; i < count; ++i) ASSERT_EQ(nodes[i], nodes[i - 1] + 1);
  EXPECT_EQ(chunks.asked.size(), 1u);
  // Deleted nodes count as room.
  for (size_t i = 0; i < 10; ++i) pool.release(nodes[i]);
  pool.expect(10);
  EXPECT_EQ(chunks.asked.size(), 1u);
  // A chunk opened while deleted nodes wait serves once they are all back.
  pool.expect(100);
  ASSERT_EQ(chunks.asked.size(), 2u);
  for (size_t i = 10; i-- > 0;) EXPECT_EQ(pool.allocate(), nodes[i]);
  Student* first = pool.allocate();
  EXPECT_NE(first, nodes.back() + 1) << "the new chunk's, not what was left of the old one";
  fill(first, 0);
  EXPECT_EQ(pool.allocate(), first + 1);
  EXPECT_EQ(chunks.asked.size(), 2u);
}

// The last ready nodes, lent for a while, leave the ready run and come back
// to its end; a loan of more than a quarter of the run, a second loan, or a
// pool without a run lends nothing. Where the run ran out during a loan,
// the next chunk's nodes follow, and the lent nodes stay out of the way.
TEST(NodePool, LentNodesLeaveTheReadyRunAndComeBack) {
  LimitedChunks chunks;
  NodePool pool(NodeSource::Chunks, chunks);
  pool.expect(1000);
  const std::span<Student> ready = pool.readyNodes();
  const size_t n = ready.size();
  ASSERT_GE(n, 1000u);
  std::span<unsigned char> lent = pool.lendReady(100 * sizeof(Student) + 39);
  EXPECT_EQ(lent.size(), 100 * sizeof(Student));
  EXPECT_EQ(lent.data(), reinterpret_cast<unsigned char*>(ready.data() + n - 100));
  EXPECT_EQ(pool.readyNodes().size(), n - 100);
  EXPECT_TRUE(pool.lendReady(sizeof(Student)).empty()) << "one loan at a time";
  pool.endLoan();
  EXPECT_EQ(pool.readyNodes().data(), ready.data());
  EXPECT_EQ(pool.readyNodes().size(), n);
  EXPECT_TRUE(pool.lendReady((n / 4 + 1) * sizeof(Student)).empty());
  EXPECT_EQ(pool.lendReady(n / 4 * sizeof(Student)).size(), n / 4 * sizeof(Student));
  pool.endLoan();

  lent = pool.lendReady(100 * sizeof(Student));
  ASSERT_FALSE(lent.empty());
  for (size_t i = 0; i < n - 100; ++i) EXPECT_EQ(pool.allocate(), ready.data() + i);
  Student* next = pool.allocate();
  ASSERT_EQ(chunks.asked.size(), 2u);
  fill(next, 0);
  const size_t left = pool.readyNodes().size();
  pool.endLoan();
  EXPECT_EQ(pool.readyNodes().data(), next + 1) << "the new chunk's run goes on";
  EXPECT_EQ(pool.readyNodes().size(), left);
  EXPECT_EQ(chunks.asked.size(), 2u);

  NodePool single(NodeSource::OneAllocationEach);
  single.expect(1000);
  EXPECT_TRUE(single.lendReady(sizeof(Student)).empty());
}

TEST(NodePool, ChunksGrowWithoutAWordOfTheCount) {
  LimitedChunks chunks;
  NodePool pool(NodeSource::Chunks, chunks);
  for (int i = 0; i < 100000; ++i) fill(pool.allocate(), i);
  // A page first, then each chunk as large as all before it.
  EXPECT_LE(chunks.asked.front(), 4096u);
  EXPECT_LE(chunks.asked.size(), 12u);
}

TEST(NodePool, SmallerChunksDownToASingleNodeBeforeRefusing) {
  LimitedChunks chunks;
  NodePool pool(NodeSource::Chunks, chunks);
  // Nothing at all: every size down to one node is tried, then null.
  chunks.limit = 0;
  pool.expect(1000);
  EXPECT_EQ(pool.allocate(), nullptr);
  ASSERT_GT(chunks.asked.size(), 10u);
  const size_t single = chunks.asked.back();
  EXPECT_GE(single, sizeof(Student));
  EXPECT_LT(single, 2 * sizeof(Student));
  EXPECT_EQ(chunks.out, 0);

  // Room for a single node at a time is still room: every allocation works.
  chunks.limit = single;
  std::vector<Student*> nodes;
  for (int i = 0; i < 100; ++i) {
    nodes.push_back(pool.allocate());
    ASSERT_NE(nodes.back(), nullptr);
    fill(nodes.back(), i);
  }
  EXPECT_EQ(chunks.out, 100);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(nodes[static_cast<size_t>(i)]->iSerial, i);

  // A middle size: the chunk asked for shrinks until it fits.
  chunks.limit = 10000;
  pool.expect(100000);
  EXPECT_LE(chunks.asked.back(), 10000u);
  EXPECT_GT(chunks.asked.back(), 5000u);
  EXPECT_TRUE(pool.releaseAll());
  EXPECT_EQ(chunks.out, 0);
}

TEST(NodePool, ReleasingAllReturnsEveryChunk) {
  LimitedChunks chunks;
  {
    NodePool pool(NodeSource::Chunks, chunks);
    for (int i = 0; i < 5000; ++i) fill(pool.allocate(), i);
    EXPECT_GT(chunks.out, 1);
    EXPECT_TRUE(pool.releaseAll());
    EXPECT_EQ(chunks.out, 0);
    // The pool serves the next chain from new chunks; its end returns them.
    pool.expect(300);
    fill(pool.allocate(), 1);
    EXPECT_EQ(chunks.out, 1);
  }
  EXPECT_EQ(chunks.out, 0);
}

TEST(NodePool, OneAllocationEachLeavesEveryNodeToTheHeap) {
  LimitedChunks chunks;
  NodePool pool(NodeSource::OneAllocationEach, chunks);
  pool.expect(1000);
  Student* node = pool.allocate();
  ASSERT_NE(node, nullptr);
  fill(node, 1);
  EXPECT_FALSE(pool.releaseAll()) << "the chain must release its nodes one by one";
  pool.release(node);
  EXPECT_TRUE(chunks.asked.empty());
}

TEST(NodePool, ALinkedStoreReleasesItsChainAtOnce) {
  LimitedChunks chunks;
  NodePool pool(NodeSource::Chunks, chunks);
  LinkedStore store(pool);
  ASSERT_TRUE(store.prepareLoading());
  store.expect(1000);
  const Data record = datagen::record(1, "S1", "a", true, 50);
  for (int i = 1; i <= 1000; ++i) ASSERT_TRUE(store.place(record));
  store.closeLoading();
  EXPECT_EQ(chunks.asked.size(), 2u) << "the head node's page and the file's chunk";
  ASSERT_TRUE(store.prepareInsert(1000));
  store.completeInsert(1000);
  store.removeAt(1);
  store.release();
  EXPECT_EQ(store.head, nullptr);
  EXPECT_EQ(chunks.out, 0);
}

TEST(NodePool, SessionsReadTheSameAsWithOneAllocationPerNode) {
  // Loading (a file with a piece of a record at its end), insertions,
  // deletions, the export, "2-Initialize" and a second loading.
  std::vector<Data> records = datagen::randomRecords(300);
  TempDir dir;
  writeFile(dir.file("data.dat"), datagen::encode(records) + "piece");
  const std::string input = "2\n" + dir.file("data.dat") +
                            "\npw\npw\n2\npw\n1\n0\nS1 Li\n1\n87\n2\n5\n1\n1\n300\nS2 "
                            "Wang\n0\n66\n2\n301\n1\n4\n1\n4\n" +
                            dir.file("out.dat") + "\n2\n0\n100\n5\n3\npw\n2\n2\n" +
                            dir.file("out.dat") + "\npw\npw\n1\n3\n5\n4\n";
  Session heap = runSession(input);
  LimitedChunks chunks;
  {
    NodePool pool(NodeSource::Chunks, chunks);
    Session pooled = runSession(input, pool);
    EXPECT_EQ(pooled.status, 0);
    EXPECT_EQ(pooled.out, heap.out);
    EXPECT_EQ(chunks.out, 0) << "the chain's end returned its chunks";
  }
  // Each loading asked for room for the file's whole records at once.
  size_t forTheFile = 0;
  for (size_t bytes : chunks.asked) {
    if (bytes >= 300 * sizeof(Student) && bytes < 301 * sizeof(Student) + 64) ++forTheFile;
  }
  EXPECT_EQ(forTheFile, 2u);
}

// Records read into the room of a loading become the pool's ready nodes
// where they lie, in order and in runs of any size, each node written over
// its own record at most; the chain goes on with the nodes after them. A
// store with no ready nodes has no room.
TEST(NodePool, RecordsReadIntoTheRoomBecomeTheNodesWhereTheyLie) {
  std::vector<Data> records = datagen::randomRecords(1000, 9);
  LimitedChunks chunks;
  NodePool pool(NodeSource::Chunks, chunks);
  LinkedStore store(pool);
  ASSERT_TRUE(store.prepareLoading());
  store.expect(1000);
  ASSERT_GE(pool.readyNodes().size(), 1000u);
  Student* first = pool.readyNodes().data();
  std::span<unsigned char> room = store.readingRoom(900);
  ASSERT_EQ(room.size(), 900 * kRecordSize);
  std::memcpy(room.data(), records.data(), room.size());  // as a read does
  const auto* read = reinterpret_cast<const Data*>(room.data());
  size_t at = 0;
  for (size_t run : {1, 2, 97, 300, 500}) {
    Placed placed = store.placeRead({read + at, run});
    ASSERT_EQ(placed.count, run);
    ASSERT_FALSE(placed.error);
    at += run;
  }
  for (size_t i = 900; i < records.size(); ++i) ASSERT_TRUE(store.place(records[i]));
  store.closeLoading();
  size_t i = 0;
  for (const Student* p = store.head->next; p != nullptr; p = p->next, ++i) {
    ASSERT_LT(i, records.size());
    EXPECT_EQ(p, first + i);
    EXPECT_EQ(std::memcmp(static_cast<const Data*>(p), &records[i], kRecordSize), 0) << i;
  }
  EXPECT_EQ(i, records.size());

  // Without ready nodes there is no room, and records handed to placeRead()
  // anyway are placed as placeAll() places them.
  LinkedStore heapStore;
  ASSERT_TRUE(heapStore.prepareLoading());
  heapStore.expect(1000);
  EXPECT_TRUE(heapStore.readingRoom(900).empty());
  Placed placed = heapStore.placeRead(records);
  EXPECT_EQ(placed.count, records.size());
  EXPECT_FALSE(placed.error);
  heapStore.closeLoading();
  i = 0;
  for (const Student* p = heapStore.head->next; p != nullptr; p = p->next, ++i) {
    ASSERT_LT(i, records.size());
    EXPECT_EQ(std::memcmp(static_cast<const Data*>(p), &records[i], kRecordSize), 0) << i;
  }
  EXPECT_EQ(i, records.size());
}

// A block of records placed at once takes the nodes that placing them one at
// a time takes: the deleted ones first, then the chunk's, then new chunks,
// and it stops where the nodes run out.
TEST(NodePool, ABlockTakesTheNodesThatOneRecordAtATimeTakes) {
  std::vector<Data> records = datagen::randomRecords(3000);
  struct Placing {
    Placed placed;
    std::vector<int32_t> serials;  // of the chain, in order
    // Where a deleted node came back in the chain, and which it was.
    std::vector<std::pair<size_t, size_t>> reusedAt;
  };
  auto place = [&](bool block) {
    LimitedChunks chunks;
    chunks.limit = 16384;  // chunks of a few hundred nodes
    chunks.chunksLeft = 6;
    NodePool pool(NodeSource::Chunks, chunks);
    LinkedStore store(pool);
    Placing result;
    if (!store.prepareLoading()) return result;
    for (int i = 0; i < 10; ++i) store.place(records[static_cast<size_t>(i)]);
    std::vector<Student*> deleted = {store.head->next->next, store.head->next->next->next};
    store.removeAt(2);
    store.removeAt(2);
    std::span<const Data> rest(records.data() + 10, records.size() - 10);
    if (block) {
      result.placed = store.placeAll(rest.first(1000));
      if (!result.placed.error) {
        Placed more = store.placeAll(rest.subspan(1000));
        result.placed = {result.placed.count + more.count, more.error};
      }
    } else {
      for (const Data& record : rest) {
        if (!store.place(record)) {
          result.placed.error = StoreError::NoMemory;
          break;
        }
        ++result.placed.count;
      }
    }
    store.closeLoading();
    for (const Student* p = store.head->next; p != nullptr; p = p->next) {
      result.serials.push_back(p->iSerial);
      for (size_t d = 0; d < deleted.size(); ++d) {
        if (p == deleted[d]) result.reusedAt.emplace_back(result.serials.size() - 1, d);
      }
    }
    return result;
  };
  Placing oneAtATime = place(false);
  Placing inBlocks = place(true);
  ASSERT_EQ(oneAtATime.placed.error, StoreError::NoMemory) << "the chunks ran out";
  EXPECT_GT(oneAtATime.placed.count, 1000u);
  EXPECT_EQ(inBlocks.placed.count, oneAtATime.placed.count);
  EXPECT_EQ(inBlocks.placed.error, oneAtATime.placed.error);
  EXPECT_EQ(inBlocks.serials, oneAtATime.serials);
  // Eight records stayed; the deleted nodes come next, the last one first.
  using Reuse = std::vector<std::pair<size_t, size_t>>;
  EXPECT_EQ(oneAtATime.reusedAt, (Reuse{{8, 1}, {9, 0}}));
  EXPECT_EQ(inBlocks.reusedAt, oneAtATime.reusedAt);
}

TEST(SystemChunks, LargeBlocksAreWholePagesAndSmallOnesComeFromTheHeap) {
  for (size_t bytes : {size_t{56}, size_t{5000}, size_t{5} << 20}) {
    ChunkSource::Block block = systemChunks().allocate(bytes);
    ASSERT_NE(block.base, nullptr) << bytes;
    EXPECT_GE(block.bytes, bytes);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block.base) % alignof(Student), 0u);
#ifndef _WIN32
    if (bytes >= (size_t{2} << 20)) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(block.base) % (size_t{2} << 20), 0u)
          << "aligned for 2 MiB pages";
    }
#endif
    std::memset(block.base, 0x5A, block.bytes);
    systemChunks().release(block);
  }
}

}  // namespace
}  // namespace mis::test
