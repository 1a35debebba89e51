/*
 * Keeps records in a singly linked chain whose head node lets an insertion or removal at the first
 * record work like one anywhere else. Loading starts from a fresh head, and editing walks from it
 * to a position. A node being entered belongs to the store but stays outside the chain until it is
 * linked in.
 */
#include "stores/linked_store.h"

#include <new>

namespace mis {

namespace {
class HeapNodes : public NodeAllocator {
 public:
  Student* allocate() override { return new (std::nothrow) Student; }
  void release(Student* node) override { delete node; }
};
}  // namespace

NodeAllocator& heapNodeAllocator() {
  static HeapNodes nodes;
  return nodes;
}

bool LinkedStore::prepareLoading() {
  release();
  head = nodes_.allocate();
  if (head == nullptr) return false;
  *head = Student{};
  last_ = head;
  return true;
}

void LinkedStore::abandonLoading() {
  freeFrom(head->next);
  head->next = nullptr;
  last_ = head;
}

void LinkedStore::freeFrom(Student* node) {
  while (node != nullptr) {
    Student* next = node->next;
    nodes_.release(node);
    node = next;
  }
}

void LinkedStore::release() {
  // This node is not in the chain, so freeFrom() would miss it.
  if (entering_ != nullptr) nodes_.release(entering_);
  entering_ = nullptr;
  if (!nodes_.releaseAll()) freeFrom(head);
  head = nullptr;
  last_ = nullptr;
}

Student* LinkedStore::nodeAt(int32_t position) const {
  if (position < 0 || head == nullptr) return nullptr;
  Student* p = head;
  for (int32_t i = 0; i < position; ++i) {
    if (p->next == nullptr) return nullptr;
    p = p->next;
  }
  return p;
}

Data* LinkedStore::recordAt(int32_t position) { return position >= 1 ? nodeAt(position) : nullptr; }

Slot LinkedStore::prepareInsert(int32_t position) {
  if (nodeAt(position) == nullptr) return {nullptr, StoreError::BadPosition};
  // A node left from an insertion that was never completed is used again, so repeated attempts
  // hold one at most.
  if (entering_ == nullptr) entering_ = nodes_.allocate();
  if (entering_ == nullptr) return {nullptr, StoreError::NoMemory};
  *entering_ = Student{};
  return {entering_};
}

void LinkedStore::completeInsert(int32_t position) {
  Student* before = nodeAt(position);
  Student* q = entering_;
  entering_ = nullptr;
  // The rest of the chain is hooked behind `q` first; otherwise it would be lost.
  q->next = before->next;
  before->next = q;
  // From the new record on, serials follow the positions.
  int32_t serial = position;
  for (Student* p = q; p != nullptr; p = p->next) {
    serial = shiftSerial(serial, 1);
    p->iSerial = serial;
  }
}

// For position 1 `before` is the head. Serials behind are lowered, not counted anew, so gaps
// between them stay.
void LinkedStore::removeAt(int32_t position) {
  Student* before = nodeAt(position - 1);
  Student* q = before->next;
  before->next = q->next;
  nodes_.release(q);
  for (Student* p = before->next; p != nullptr; p = p->next)
    p->iSerial = shiftSerial(p->iSerial, -1);
}

}  // namespace mis
