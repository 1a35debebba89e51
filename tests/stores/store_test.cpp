// Editing by position in both stores, driven directly: which serials the
// records carry after an insertion or a deletion, and which positions are
// refused. The dialogs above only pass the typed position on.
#include "stores/store.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "datagen.h"
#include "stores/linked_store.h"
#include "stores/sequential_store.h"
#include "support/doubles.h"

namespace mis::test {
namespace {

// The records of a store as (serial, name), in store order.
using Rows = std::vector<std::pair<int32_t, std::string>>;

template <Store S>
Rows rows(const S& store) {
  Rows shown;
  store.forEach([&](const Data& record) {
    shown.emplace_back(record.iSerial, std::string(fieldText(record.sStuName)));
    return true;
  });
  return shown;
}

// Loads records with the given serials, named a, b, c and so on.
template <Store S>
void load(S& store, const std::vector<int32_t>& serials) {
  ASSERT_TRUE(store.prepareLoading());
  for (size_t i = 0; i < serials.size(); ++i) {
    ASSERT_TRUE(store.place(datagen::record(serials[i], "N" + std::to_string(i),
                                            std::string(1, char('a' + i)), true, 50)));
  }
  store.closeLoading();
}

// An insertion at `position` (the new record named "z"), or a deletion at
// `position` when `remove` is set.
struct Edit {
  bool remove;
  int32_t position;
};
constexpr Edit insertAt(int32_t position) { return {false, position}; }
constexpr Edit removeAt(int32_t position) { return {true, position}; }

template <Store S>
void apply(S& store, const Edit& edit) {
  if (edit.remove) {
    store.removeAt(edit.position);
    return;
  }
  Rows before = rows(store);
  Slot slot = store.prepareInsert(edit.position);
  ASSERT_TRUE(slot) << "insert at " << edit.position;
  // The record the dialog fills in is outside the store until it is whole.
  setField(slot.record->sStuName, "z");
  EXPECT_EQ(rows(store), before) << "insert at " << edit.position;
  store.completeInsert(edit.position);
  ASSERT_NE(store.recordAt(edit.position + 1), nullptr);
  EXPECT_EQ(fieldText(store.recordAt(edit.position + 1)->sStuName), "z");
}

template <Store S>
Rows edited(S& store, const std::vector<int32_t>& serials, const std::vector<Edit>& edits) {
  load(store, serials);
  for (const Edit& edit : edits) apply(store, edit);
  return rows(store);
}

TEST(Stores, SerialsAfterInsertionAndDeletion) {
  struct Case {
    std::vector<int32_t> serials;
    std::vector<Edit> edits;
    Rows sequential;
    Rows linked;
  };
  const Case cases[] = {
      // The records behind the new one move on by one in both; in the linked
      // store the serials from the new record on follow the positions.
      {{1, 2, 3},
       {insertAt(0)},
       {{1, "z"}, {2, "a"}, {3, "b"}, {4, "c"}},
       {{1, "z"}, {2, "a"}, {3, "b"}, {4, "c"}}},
      {{5, 6, 7},
       {insertAt(0)},
       {{5, "z"}, {6, "a"}, {7, "b"}, {8, "c"}},
       {{1, "z"}, {2, "a"}, {3, "b"}, {4, "c"}}},
      {{5, 6, 7},
       {insertAt(1)},
       {{5, "a"}, {6, "z"}, {7, "b"}, {8, "c"}},
       {{5, "a"}, {2, "z"}, {3, "b"}, {4, "c"}}},
      // At the end the new record's serial is its position.
      {{1, 2, 3},
       {insertAt(3)},
       {{1, "a"}, {2, "b"}, {3, "c"}, {4, "z"}},
       {{1, "a"}, {2, "b"}, {3, "c"}, {4, "z"}}},
      {{5, 6, 7},
       {insertAt(3)},
       {{5, "a"}, {6, "b"}, {7, "c"}, {4, "z"}},
       {{5, "a"}, {6, "b"}, {7, "c"}, {4, "z"}}},
      {{}, {insertAt(0)}, {{1, "z"}}, {{1, "z"}}},
      // The records behind a deleted one go down by one.
      {{1, 2, 3, 4}, {removeAt(2)}, {{1, "a"}, {2, "c"}, {3, "d"}}, {{1, "a"}, {2, "c"}, {3, "d"}}},
      {{1, 2, 3, 4}, {removeAt(4)}, {{1, "a"}, {2, "b"}, {3, "c"}}, {{1, "a"}, {2, "b"}, {3, "c"}}},
      {{5, 6, 7}, {removeAt(1)}, {{5, "b"}, {6, "c"}}, {{5, "b"}, {6, "c"}}},
      // Serials from a file wrap instead of overflowing.
      {{INT32_MAX, 9},
       {insertAt(0)},
       {{INT32_MAX, "z"}, {INT32_MIN, "a"}, {10, "b"}},
       {{1, "z"}, {2, "a"}, {3, "b"}}},
      {{1, INT32_MIN}, {removeAt(1)}, {{INT32_MAX, "b"}}, {{INT32_MAX, "b"}}},
      // Edits one after another each see the records the last one left.
      {{1}, {insertAt(1), insertAt(0), removeAt(3)}, {{1, "z"}, {2, "a"}}, {{1, "z"}, {2, "a"}}},
  };
  for (const Case& c : cases) {
    SequentialStore sequential;
    EXPECT_EQ(edited(sequential, c.serials, c.edits), c.sequential)
        << "sequential, case " << &c - cases;
    LinkedStore linked;
    EXPECT_EQ(edited(linked, c.serials, c.edits), c.linked) << "linked, case " << &c - cases;
  }
}

template <Store S>
void expectPositionsRefused(S& store) {
  load(store, {1, 2});
  for (int32_t position : {INT32_MIN, -1, 3, INT32_MAX}) {
    Slot slot = store.prepareInsert(position);
    EXPECT_EQ(slot.record, nullptr) << position;
    EXPECT_EQ(slot.error, StoreError::BadPosition) << position;
  }
  for (int32_t position : {INT32_MIN, -1, 0, 3, INT32_MAX}) {
    EXPECT_EQ(store.recordAt(position), nullptr) << position;
  }
  ASSERT_NE(store.recordAt(2), nullptr);
  EXPECT_EQ(fieldText(store.recordAt(2)->sStuName), "b");
  EXPECT_EQ(rows(store), (Rows{{1, "a"}, {2, "b"}})) << "a refusal changes nothing";
}

TEST(Stores, PositionsOutsideTheRecordsAreRefused) {
  SequentialStore sequential;
  expectPositionsRefused(sequential);
  LinkedStore linked;
  expectPositionsRefused(linked);
}

template <Store S>
void expectOneRecordKnown(S& store) {
  for (const std::vector<int32_t>& serials : {std::vector<int32_t>{}, {1}, {1, 2}}) {
    load(store, serials);
    EXPECT_EQ(store.holdsOneRecord(), serials.size() == 1) << serials.size() << " records";
  }
}

TEST(Stores, OneRecordIsKnownForTheDeletionRefusal) {
  SequentialStore sequential;
  expectOneRecordKnown(sequential);
  LinkedStore linked;
  expectOneRecordKnown(linked);
}

TEST(SequentialStore, TwoHundredRecordsFillTheTable) {
  SequentialStore store;
  std::vector<int32_t> serials;
  for (int32_t i = 1; i <= SequentialStore::kCapacity; ++i) serials.push_back(i);
  load(store, serials);
  EXPECT_TRUE(store.full());
  EXPECT_EQ(store.place(datagen::record(201, "N", "n", true, 1)).error, StoreError::Full);
  EXPECT_EQ(store.prepareInsert(0).error, StoreError::Full);
  EXPECT_EQ(store.prepareInsert(201).error, StoreError::BadPosition)
      << "the position is checked first";
  store.removeAt(200);
  EXPECT_FALSE(store.full());
  ASSERT_TRUE(store.prepareInsert(199));
  store.completeInsert(199);
  EXPECT_TRUE(store.full());
  EXPECT_EQ(rows(store).back().first, 200);
}

// Loading fills the table up to 200 records and says why it stopped there.
TEST(SequentialStore, PlacingFillsTheTableAndNoMore) {
  std::vector<Data> records = datagen::randomRecords(201);
  SequentialStore store;
  ASSERT_TRUE(store.prepareLoading());
  for (size_t i = 0; i < 200; ++i) ASSERT_TRUE(store.place(records[i])) << i;
  Slot refused = store.place(records[200]);
  EXPECT_FALSE(refused);
  EXPECT_EQ(refused.error, StoreError::Full);
  ASSERT_TRUE(store.full());
  EXPECT_EQ(std::memcmp(store.info, records.data(), sizeof store.info), 0);
}

TEST(LinkedStore, NoNodeForAnInsertionLeavesTheChainAsItWas) {
  // The head and two records, then the first insertion gets no node.
  TestNodes nodes = TestNodes::failingOnly(4);
  {
    LinkedStore store(nodes);
    load(store, {5, 6});
    Slot slot = store.prepareInsert(1);
    EXPECT_EQ(slot.record, nullptr);
    EXPECT_EQ(slot.error, StoreError::NoMemory);
    EXPECT_EQ(rows(store), (Rows{{5, "a"}, {6, "b"}}));
    EXPECT_EQ(nodes.live(), 3);
    apply(store, insertAt(1));
    EXPECT_EQ(rows(store), (Rows{{5, "a"}, {2, "z"}, {3, "b"}}));
    store.removeAt(3);
    EXPECT_EQ(nodes.live(), 3);
  }
  EXPECT_EQ(nodes.live(), 0) << "the store frees its chain";
}

TEST(LinkedStore, AnInsertionNeverCompletedLeavesNoNode) {
  // The input ended while the record was entered: the node goes with the
  // chain, and until then another insertion takes it.
  TestNodes nodes;
  LinkedStore store(nodes);
  load(store, {1});
  Slot first = store.prepareInsert(1);
  ASSERT_TRUE(first);
  EXPECT_EQ(store.prepareInsert(0).record, first.record);
  EXPECT_EQ(nodes.live(), 3);
  store.release();
  EXPECT_EQ(nodes.live(), 0);
}

TEST(LinkedStore, NothingToEditBeforeTheFirstLoading) {
  LinkedStore store;
  EXPECT_EQ(store.prepareInsert(0).error, StoreError::BadPosition);
  EXPECT_EQ(store.recordAt(1), nullptr);
  EXPECT_FALSE(store.holdsOneRecord());
  EXPECT_EQ(rows(store), Rows{});
}

}  // namespace
}  // namespace mis::test
