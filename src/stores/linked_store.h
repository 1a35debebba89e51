// The linked store: a chain of Student nodes behind a head node that carries
// no record, one node per record, without a limit. After an insertion the
// serials from the new record on follow the positions; after a deletion those
// behind it go down by one. Its "4-Output a file" writes a data file again.
//
// The store owns its nodes. Every walk and the release are loops, so a chain
// of millions of nodes never recurses.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "records/record.h"
#include "stores/store.h"

namespace mis {

// One node of the chain: a record and the node after it.
struct Student : Data {
  Student* next;
};

// Where the nodes come from; a test can make an allocation fail.
class NodeAllocator {
 public:
  virtual ~NodeAllocator() = default;
  // A new node, or null when there is no memory for it: the next of the
  // nodes made ready, without a call, else whatever newNode() gives.
  Student* allocate() { return ready_ != readyEnd_ ? ready_++ : newNode(); }
  // Up to `count` of the ready nodes, in order, taken in one go; none when
  // there are none (allocate() then makes more, or says there is no memory).
  std::span<Student> takeReady(size_t count) {
    size_t taken = std::min(count, static_cast<size_t>(readyEnd_ - ready_));
    Student* first = ready_;
    ready_ += taken;
    return {first, taken};
  }
  // The ready nodes, not taken.
  std::span<Student> readyNodes() const {
    return {ready_, static_cast<size_t>(readyEnd_ - ready_)};
  }
  // Lends the bytes of the last ready nodes, as many nodes as `bytes` holds,
  // where the ready run has at least four times as many: memory that a
  // loading fills with nodes only at its end, which the console can fill
  // with its output meanwhile. None when there is no such run or a loan is
  // out. The nodes leave the ready run until endLoan().
  std::span<unsigned char> lendReady(size_t bytes) {
    size_t nodes = bytes / sizeof(Student);
    if (loanBegin_ != nullptr || nodes == 0 ||
        static_cast<size_t>(readyEnd_ - ready_) / 4 < nodes) {
      return {};
    }
    loanEnd_ = readyEnd_;
    readyEnd_ -= nodes;
    loanBegin_ = readyEnd_;
    return {reinterpret_cast<unsigned char*>(loanBegin_), nodes * sizeof(Student)};
  }
  // The lent nodes go back to the end of the ready run, where they were.
  // Where the run has gone on to other nodes since (it ran out and the
  // allocator made more), they stay unused until the nodes are released.
  void endLoan() {
    if (loanBegin_ != nullptr && readyEnd_ == loanBegin_) readyEnd_ = loanEnd_;
    loanBegin_ = loanEnd_ = nullptr;
  }
  virtual void release(Student* node) = 0;
  // About `nodes` more nodes are coming (the records of a data file being
  // loaded), so room for them can be made in one go.
  virtual void expect(size_t nodes) { (void)nodes; }
  // Frees every node this allocator handed out at once, which is only right
  // for an allocator that serves one chain. False when it cannot: the nodes
  // are then released one by one.
  virtual bool releaseAll() { return false; }

 protected:
  virtual Student* newNode() = 0;
  // Nodes one after another that allocate() hands out in order before it
  // calls newNode(), as a loading takes a million of them; an allocator that
  // has such nodes (a pool's chunk) sets them.
  Student* ready_ = nullptr;
  Student* readyEnd_ = nullptr;

 private:
  // The nodes lent by lendReady(), if any.
  Student* loanBegin_ = nullptr;
  Student* loanEnd_ = nullptr;
};

// One `new` per node: every node is an allocation of its own.
NodeAllocator& heapNodeAllocator();

class LinkedStore {
 public:
  static constexpr ExportFormat kExport = ExportFormat::DataFile;

  explicit LinkedStore(NodeAllocator& nodes = heapNodeAllocator()) : nodes_(nodes) {}
  ~LinkedStore() { release(); }
  LinkedStore(const LinkedStore&) = delete;
  LinkedStore& operator=(const LinkedStore&) = delete;

  // Null before the first loading and after a release.
  Student* head = nullptr;

  // Loading: a new head node (false when there is no memory for it), then a
  // node per record (NoMemory when there is none).
  bool prepareLoading();
  void expect(int64_t records) {
    if (records > 0) nodes_.expect(static_cast<size_t>(records));
  }
  Slot place(const Data& record) {
    Student* node = nodes_.allocate();
    if (node == nullptr) return {nullptr, StoreError::NoMemory};
    static_cast<Data&>(*node) = record;
    node->next = nullptr;
    last_->next = node;
    last_ = node;
    return {node};
  }
  // As place() for each record in turn, until one gets no node: a run of
  // ready nodes is filled and linked in one loop, with no call per node.
  Placed placeAll(std::span<const Data> records) {
    size_t placed = 0;
    while (placed < records.size()) {
      std::span<Student> run = nodes_.takeReady(records.size() - placed);
      if (run.empty()) {
        if (!place(records[placed])) return {placed, StoreError::NoMemory};
        ++placed;
        continue;
      }
      const Data* from = records.data() + placed;
      appendRun(run, [from](size_t i, Student& node) { static_cast<Data&>(node) = from[i]; });
      placed += run.size();
    }
    return {placed, std::nullopt};
  }
  // Room to read the next records of a loading into, where placeRead()
  // makes them nodes: the back of the run of ready nodes (a pool's chunk),
  // for `records` records or as many as there are nodes; none without ready
  // nodes. A loading then reads a large block at a time without a buffer
  // beside the nodes.
  std::span<unsigned char> readingRoom(size_t records) {
    std::span<Student> ready = nodes_.readyNodes();
    size_t count = std::min(ready.size(), records);
    if (count == 0) return {};
    // Node i ends at byte 40 (i + 1) of the run, and record i + 1 starts at
    // 12 n + 28 (i + 1), which is no earlier while i < n: filled front to
    // back, a node is written over its own record at most, never over one
    // still to come.
    auto* nodes = reinterpret_cast<unsigned char*>(ready.data());
    return {nodes + (sizeof(Student) - kRecordSize) * count, kRecordSize * count};
  }
  // Lends the bytes of ready nodes that a loading takes last (see
  // NodeAllocator::lendReady), at most `bytes`; endLoan() takes them back.
  std::span<unsigned char> lendRoom(size_t bytes) { return nodes_.lendReady(bytes); }
  void endLoan() { nodes_.endLoan(); }
  // Places the records that were read into the room readingRoom() gave,
  // from its start and in order, each in the node whose room it is: the next
  // of them since the room was given (a run of them at a time, none placed
  // by other means in between). Records beyond the ready nodes, which such
  // a run never has, are placed as placeAll() places them.
  Placed placeRead(std::span<const Data> records) {
    std::span<Student> run = nodes_.takeReady(records.size());
    if (!run.empty()) {
      const auto* from = reinterpret_cast<const unsigned char*>(records.data());
      appendRun(run, [from](size_t i, Student& node) { moveRecord(from + kRecordSize * i, node); });
    }
    Placed rest = placeAll(records.subspan(run.size()));
    return {run.size() + rest.count, rest.error};
  }
  void closeLoading() { last_->next = nullptr; }
  void abandonLoading();

  template <class F>
  void forEach(F&& f) const {
    for (const Student* p = head ? head->next : nullptr; p != nullptr; p = p->next) {
      if (!f(static_cast<const Data&>(*p))) return;
    }
  }

  // Editing
  bool full() const { return false; }
  bool holdsOneRecord() const { return head && head->next && !head->next->next; }
  Data* recordAt(int32_t position);
  // The node to fill in for an insertion at `position`, outside the chain
  // until completeInsert(position); BadPosition past the end, NoMemory when
  // no node can be had.
  Slot prepareInsert(int32_t position);
  void completeInsert(int32_t position);
  // `position` must hold a record.
  void removeAt(int32_t position);

  // Frees the whole chain: all at once where the allocator can, else node by
  // node, head node first and the last record node last.
  void release();

 private:
  // Fills a run of ready nodes, front to back, with `fill(i, node)`, links
  // them in order and puts them at the end of the chain: in one loop, with
  // no call per node.
  template <class Fill>
  void appendRun(std::span<Student> run, Fill fill) {
    for (size_t i = 0; i < run.size(); ++i) {
      fill(i, run[i]);
      run[i].next = &run[i] + 1;
    }
    run.back().next = nullptr;
    last_->next = run.data();
    last_ = &run.back();
  }
  // A record's bytes into a node that may overlap them: all of them read
  // before any is written.
  static void moveRecord(const unsigned char* from, Data& to) {
    static_assert(sizeof(Data) == kRecordSize && kRecordSize == 28);
    uint64_t words[3];
    uint32_t last;
    std::memcpy(words, from, sizeof words);
    std::memcpy(&last, from + sizeof words, sizeof last);
    auto* bytes = reinterpret_cast<unsigned char*>(&to);
    std::memcpy(bytes, words, sizeof words);
    std::memcpy(bytes + sizeof words, &last, sizeof last);
  }
  // The node at `position` (0: the head), or null past the end.
  Student* nodeAt(int32_t position) const;
  // Frees the nodes from `node` to the end of the chain.
  void freeFrom(Student* node);

  NodeAllocator& nodes_;
  Student* last_ = nullptr;
  // The node prepareInsert() gave, until it is in the chain.
  Student* entering_ = nullptr;
};

static_assert(Store<LinkedStore>);

}  // namespace mis
