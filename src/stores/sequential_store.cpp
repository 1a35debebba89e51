#include "stores/sequential_store.h"

#include "dialogs/menus.h"
#include "records/export_file.h"

namespace mis {

Placed SequentialStore::place(const Data& record) {
  if (length == kCapacity)
    return {nullptr, "\aERR: Data is full, the rest of the file was not read."};
  info[length] = record;
  return {&info[length++], {}};
}

Data* SequentialStore::recordAt(int32_t position) {
  if (position <= 0 || position > length) return nullptr;
  return &info[position - 1];
}

Inserted SequentialStore::insertAt(int32_t t) {
  if (t < 0 || t > length) return {nullptr, kInputError};
  // Each record behind moves one slot on and takes the next serial; the new
  // record keeps the serial of the record it displaced, or follows the last.
  for (int32_t i = length - 1; i >= t; --i) {
    info[i + 1] = info[i];
    info[i + 1].iSerial = shiftSerial(info[i + 1].iSerial, 1);
  }
  if (t == length) info[t].iSerial = t + 1;
  ++length;
  return {&info[t], {}};
}

void SequentialStore::removeAt(int32_t t) {
  for (int32_t i = t; i < length; ++i) {
    info[i - 1] = info[i];
    info[i - 1].iSerial = shiftSerial(info[i - 1].iSerial, -1);
  }
  --length;
}

void SequentialStore::output(Console& console) const { output_S(console, *this); }

void printdat_S(Console& console, const Data& record) { printRecordLine(console, record); }

int32_t initialize_S(Console& console, SequentialStore& store, std::string& password) {
  return static_cast<int32_t>(loadRecords(console, store, password));
}

int mainmenu_S(Console& console, SequentialStore& store, std::string& password) {
  return mainMenu(console, store, password);
}

void studentlist_S(Console& console, const SequentialStore& store) { studentList(console, store); }

int32_t managerlist_S(Console& console, SequentialStore& store, const std::string& password) {
  managerList(console, store, password);
  return store.length;
}

int settinglist_S(Console& console, SequentialStore& store, std::string& password) {
  return settingList(console, store, password);
}

void search_S(Console& console, const SequentialStore& store) { searchRecords(console, store); }
void searchscore_S(Console& console, const SequentialStore& store) {
  searchByScore(console, store);
}
void statistics_S(Console& console, const SequentialStore& store) {
  showStatistics(console, store);
}

int32_t insert_S(Console& console, SequentialStore& store) {
  insertRecord(console, store);
  return store.length;
}

int32_t delete_S(Console& console, SequentialStore& store) {
  deleteRecord(console, store);
  return store.length;
}

void change_S(Console& console, SequentialStore& store) { changeRecord(console, store); }

// A text file named as typed with ".txt" appended: one record line per record,
// the same bytes as on screen.
void output_S(Console& console, const SequentialStore& store) {
  console.lineDiscard();
  console.printLine("Please input the name of the file:");
  std::string name = console.readToken() + ".txt";
  WriteResult result = writeExportFile(name, FileMode::Text, [&](FileWriter& file) {
    char line[kRecordLineMax];
    store.forEach([&](const Data& record) {
      file.write(std::string_view(line, formatRecordLine(record, line)));
      return true;
    });
  });
  reportExport(console, result);
}

}  // namespace mis
