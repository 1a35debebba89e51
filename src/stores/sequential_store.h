// The sequential store: a table of 200 records in store order and the number
// in use, filled by loading and edited in place. Its "4-Output a file" writes
// a tab-separated text file.
#pragma once

#include <cstdint>
#include <string>

#include "dialogs/editing.h"
#include "dialogs/loading.h"
#include "records/record.h"

namespace mis {

class Console;

class SequentialStore {
 public:
  static constexpr int32_t kCapacity = 200;

  Data info[kCapacity] = {};
  int32_t length = 0;

  // Loading
  bool prepareLoading() {
    length = 0;
    return true;
  }
  Placed place(const Data& record);
  void closeLoading() {}
  void abandonLoading() { length = 0; }

  template <class F>
  void forEach(F&& f) const {
    for (int32_t i = 0; i < length; ++i) {
      if (!f(info[i])) return;
    }
  }

  // Editing
  bool full() const { return length == kCapacity; }
  bool holdsOneRecord() const { return length == 1; }
  Data* recordAt(int32_t position);
  Inserted insertAt(int32_t position);
  void removeAt(int32_t position);

  void output(Console& console) const;
  void release() {}
};

// The sequential family, by the names the rest of the program knows them.
void printdat_S(Console& console, const Data& record);
int32_t initialize_S(Console& console, SequentialStore& store, std::string& password);
int mainmenu_S(Console& console, SequentialStore& store, std::string& password);
void studentlist_S(Console& console, const SequentialStore& store);
int32_t managerlist_S(Console& console, SequentialStore& store, const std::string& password);
int settinglist_S(Console& console, SequentialStore& store, std::string& password);
void search_S(Console& console, const SequentialStore& store);
void searchscore_S(Console& console, const SequentialStore& store);
void statistics_S(Console& console, const SequentialStore& store);
int32_t insert_S(Console& console, SequentialStore& store);
int32_t delete_S(Console& console, SequentialStore& store);
void change_S(Console& console, SequentialStore& store);
void output_S(Console& console, const SequentialStore& store);

}  // namespace mis
