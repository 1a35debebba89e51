// The banner and structure choice, the main menu with its help screen, and
// the three lists behind it, written once for both stores.
//
// A menu is data: a title and its entry lines, the answer of the first entry,
// and one action per entry. One loop prints and dispatches them all, in
// cycles of "line discard, print the menu, read the answer, act".
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "console/console.h"
#include "dialogs/editing.h"
#include "dialogs/password.h"
#include "dialogs/queries.h"

namespace mis {

struct Menu {
  std::string_view title;
  std::span<const std::string_view> entries;
  int firstAnswer;
};

// An entry's action: nullopt to show the menu again, or the menu's result.
using MenuAction = std::function<std::optional<int>()>;

void printMenu(Console& console, const Menu& menu);
int runMenu(Console& console, const Menu& menu, std::span<const MenuAction> actions);

extern const Menu kMainMenu;
extern const Menu kStudentList;
extern const Menu kManagerList;
extern const Menu kSettingList;

void printMainmenu(Console& console);
void printStudentlist(Console& console);
void printManagerlist(Console& console);
void printSettinglist(Console& console);
void printHelp(Console& console);

// 0 for the sequential list, 1 for the linked list.
int choose(Console& console);

inline constexpr std::optional<int> kStay = std::nullopt;

// A store also supplies output(Console&), its "4-Output a file", and
// release(), what "2-Initialize" does to it before the structure choice.
template <class Store>
void studentList(Console& console, Store& store) {
  const MenuAction actions[] = {
      [&] { return searchRecords(console, store), kStay; },
      [&] { return searchByScore(console, store), kStay; },
      [&] { return showStatistics(console, store), kStay; },
      [&] { return store.output(console), kStay; },
      [&]() -> std::optional<int> { return 0; },
  };
  runMenu(console, kStudentList, actions);
}

template <class Store>
void managerList(Console& console, Store& store, const std::string& password) {
  if (inputPassword(console, password) != 0) return;
  const MenuAction actions[] = {
      [&] { return insertRecord(console, store), kStay; },
      [&] { return deleteRecord(console, store), kStay; },
      [&] { return changeRecord(console, store), kStay; },
      [&]() -> std::optional<int> { return 0; },
  };
  runMenu(console, kManagerList, actions);
}

// 1: start a new initialisation; 0: back to the main menu.
template <class Store>
int settingList(Console& console, Store& store, std::string& password) {
  if (inputPassword(console, password) != 0) return 0;
  const MenuAction actions[] = {
      [&] {
        enterPassword(console, password);
        console.printLine("Complete!");
        console.keyPause();
        return kStay;
      },
      [&]() -> std::optional<int> {
        store.release();
        return 1;
      },
      [&]() -> std::optional<int> { return 0; },
  };
  return runMenu(console, kSettingList, actions);
}

// 1: leave the program; 0: start a new initialisation.
template <class Store>
int mainMenu(Console& console, Store& store, std::string& password) {
  const MenuAction actions[] = {
      [&] { return printHelp(console), kStay; },
      [&] { return studentList(console, store), kStay; },
      [&] { return managerList(console, store, password), kStay; },
      [&]() -> std::optional<int> {
        if (settingList(console, store, password) == 1) return 0;
        return kStay;
      },
      [&]() -> std::optional<int> { return 1; },
  };
  return runMenu(console, kMainMenu, actions);
}

}  // namespace mis
