// The linked store: a chain of Student nodes behind a head node that carries
// no record, one node per record, without a limit. After an insertion the
// serials from the new record on follow the positions; after a deletion those
// behind it go down by one. Its "4-Output a file" writes a data file again.
//
// The store owns its nodes. Every walk and the release are loops, so a chain
// of millions of nodes never recurses.
#pragma once

#include <cstdint>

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
  // A new node, or null when there is no memory for it.
  virtual Student* allocate() = 0;
  virtual void release(Student* node) = 0;
  // Frees every node this allocator handed out at once, which is only right
  // for an allocator that serves one chain. False when it cannot: the nodes
  // are then released one by one.
  virtual bool releaseAll() { return false; }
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
  Slot place(const Data& record) {
    Student* node = nodes_.allocate();
    if (node == nullptr) return {nullptr, StoreError::NoMemory};
    static_cast<Data&>(*node) = record;
    node->next = nullptr;
    last_->next = node;
    last_ = node;
    return {node};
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
