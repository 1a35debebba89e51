#include "stores/linked_store.h"

#include <new>

#include "dialogs/menus.h"
#include "records/export_file.h"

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

Placed LinkedStore::place(const Data& record) {
  Student* node = nodes_.allocate();
  if (node == nullptr) return {nullptr, kNotEnoughSpace};
  static_cast<Data&>(*node) = record;
  node->next = nullptr;
  last_->next = node;
  last_ = node;
  return {node, {}};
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
  freeFrom(head);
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

Inserted LinkedStore::insertAt(int32_t t) {
  Student* before = nodeAt(t);
  if (before == nullptr) return {nullptr, kInputError};
  Student* q = nodes_.allocate();
  if (q == nullptr) return {nullptr, kNotEnoughSpace};
  *q = Student{};
  q->next = before->next;
  before->next = q;
  // From the new record on, serials follow the positions.
  int32_t serial = t;
  for (Student* p = q; p != nullptr; p = p->next) {
    serial = shiftSerial(serial, 1);
    p->iSerial = serial;
  }
  return {q, {}};
}

void LinkedStore::removeAt(int32_t t) {
  Student* before = nodeAt(t - 1);
  Student* q = before->next;
  before->next = q->next;
  nodes_.release(q);
  for (Student* p = before->next; p != nullptr; p = p->next)
    p->iSerial = shiftSerial(p->iSerial, -1);
}

void LinkedStore::output(Console& console) const { output_L(console, *this); }

void printdat_L(Console& console, const Student* p) { printRecordLine(console, *p); }

bool initialize_L(Console& console, LinkedStore& store, std::string& password) {
  if (loadRecords(console, store, password) >= 0) return true;
  console.errorLine(kNotEnoughSpace);
  return false;
}

int mainmenu_L(Console& console, LinkedStore& store, std::string& password) {
  return mainMenu(console, store, password);
}

void studentlist_L(Console& console, const LinkedStore& store) { studentList(console, store); }

void managerlist_L(Console& console, LinkedStore& store, const std::string& password) {
  managerList(console, store, password);
}

int settinglist_L(Console& console, LinkedStore& store, std::string& password) {
  return settingList(console, store, password);
}

void search_L(Console& console, const LinkedStore& store) { searchRecords(console, store); }
void searchscore_L(Console& console, const LinkedStore& store) { searchByScore(console, store); }
void statistics_L(Console& console, const LinkedStore& store) { showStatistics(console, store); }
void insert_L(Console& console, LinkedStore& store) { insertRecord(console, store); }
void delete_L(Console& console, LinkedStore& store) { deleteRecord(console, store); }
void change_L(Console& console, LinkedStore& store) { changeRecord(console, store); }

// A data file named exactly as typed, 28 bytes per record, loadable again by
// either store.
void output_L(Console& console, const LinkedStore& store) {
  console.lineDiscard();
  console.printLine("Please input the name of the file:");
  std::string name = console.readToken();
  WriteResult result = writeExportFile(name, FileMode::Binary, [&](FileWriter& file) {
    unsigned char bytes[kRecordSize];
    store.forEach([&](const Data& record) {
      encodeData(record, bytes);
      file.write(std::string_view(reinterpret_cast<const char*>(bytes), kRecordSize));
      return true;
    });
  });
  reportExport(console, result);
}

}  // namespace mis
