// The linked store: a chain of Student nodes behind a head node that carries
// no record, one node per record, without a limit. Its "4-Output a file"
// writes the chain as a data file again.
//
// The store owns its nodes. Every walk and the release are loops, so a chain
// of millions of nodes never recurses.
#pragma once

#include <cstdint>
#include <string>

#include "dialogs/editing.h"
#include "dialogs/loading.h"
#include "records/record.h"

namespace mis {

class Console;

// Where the nodes come from; a test can make an allocation fail.
class NodeAllocator {
 public:
  virtual ~NodeAllocator() = default;
  // A new node, or null when there is no memory for it.
  virtual Student* allocate() = 0;
  virtual void release(Student* node) = 0;
};

NodeAllocator& heapNodeAllocator();

inline constexpr std::string_view kNotEnoughSpace = "\aERR: Not enough space";

class LinkedStore {
 public:
  explicit LinkedStore(NodeAllocator& nodes = heapNodeAllocator()) : nodes_(nodes) {}
  ~LinkedStore() { release(); }
  LinkedStore(const LinkedStore&) = delete;
  LinkedStore& operator=(const LinkedStore&) = delete;

  // Null before the first loading and after a release.
  Student* head = nullptr;

  // Loading
  bool prepareLoading();
  Placed place(const Data& record);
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
  Inserted insertAt(int32_t position);
  void removeAt(int32_t position);

  void output(Console& console) const;
  // Frees the whole chain, head node first and the last record node last.
  void release();

 private:
  // The node at `position` (0: the head), or null past the end.
  Student* nodeAt(int32_t position) const;
  // Frees the nodes from `node` to the end of the chain.
  void freeFrom(Student* node);

  NodeAllocator& nodes_;
  Student* last_ = nullptr;
};

// The linked family, by the names the rest of the program knows them.
void printdat_L(Console& console, const Student* p);
// False when not even the head node could be allocated.
bool initialize_L(Console& console, LinkedStore& store, std::string& password);
int mainmenu_L(Console& console, LinkedStore& store, std::string& password);
void studentlist_L(Console& console, const LinkedStore& store);
void managerlist_L(Console& console, LinkedStore& store, const std::string& password);
int settinglist_L(Console& console, LinkedStore& store, std::string& password);
void search_L(Console& console, const LinkedStore& store);
void searchscore_L(Console& console, const LinkedStore& store);
void statistics_L(Console& console, const LinkedStore& store);
void insert_L(Console& console, LinkedStore& store);
void delete_L(Console& console, LinkedStore& store);
void change_L(Console& console, LinkedStore& store);
void output_L(Console& console, const LinkedStore& store);

}  // namespace mis
