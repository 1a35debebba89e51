// The banner and structure choice, the main menu with its help screen, and
// the three lists behind it, written once for both stores.
//
// A menu is data: a title, the answer of its first entry, and its entries,
// each a line of text with its action. One loop prints and dispatches them
// all, in cycles of "line discard, print the menu, read the answer, act".
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "console/console.h"
#include "dialogs/editing.h"
#include "dialogs/exports.h"
#include "dialogs/messages.h"
#include "dialogs/password.h"
#include "dialogs/queries.h"
#include "records/rescue.h"
#include "stores/store.h"

namespace mis {

// One entry of a menu: the line that shows it and what choosing it does. The
// action gives nullopt to show the menu again, or how the menu is left.
template <class Leave>
struct MenuEntry {
  std::string_view text;
  std::function<std::optional<Leave>()> action;
};

// The separator block and the menu's title.
void printMenuTitle(Console& console, std::string_view title);

template <class Leave>
Leave runMenu(Console& console, std::string_view title, int32_t firstAnswer,
              std::span<const MenuEntry<Leave>> entries) {
  for (;;) {
    console.lineDiscard();
    printMenuTitle(console, title);
    for (const MenuEntry<Leave>& entry : entries) console.printLine(entry.text);
    std::optional<int32_t> answer = console.readNumber();
    if (!answer || *answer < firstAnswer ||
        *answer - firstAnswer >= static_cast<int32_t>(entries.size())) {
      console.printLine(kInputError);
      continue;
    }
    if (std::optional<Leave> leave = entries[static_cast<size_t>(*answer - firstAnswer)].action()) {
      return *leave;
    }
  }
}

inline constexpr std::string_view kListTitle = "Choose an action to continue:";

// The structure the user chose; the values are those of the choice's
// small-integer form.
enum class Structure { Sequential = 0, Linked = 1 };
// How a sub-menu is left: back to the main menu, or to a new initialisation
// (only the Setting List does that).
enum class SubMenuExit { MainMenu = 0, Initialize = 1 };
// How the main menu is left: a new initialisation, or the end of the program.
enum class MainMenuExit { Initialize = 0, Exit = 1 };

Structure choose(Console& console);
void printHelp(Console& console);

template <Store S>
void studentList(Console& console, FileSystem& files, S& store, const Source& source,
                 Rescue& rescue) {
  using Next = std::optional<SubMenuExit>;
  const MenuEntry<SubMenuExit> entries[] = {
      {"1-Search for information", [&]() -> Next { return searchRecords(console, store), Next(); }},
      {"2-Search by score", [&]() -> Next { return searchByScore(console, store), Next(); }},
      {"3-Find statistics", [&]() -> Next { return showStatistics(console, store), Next(); }},
      {"4-Output a file",
       [&]() -> Next {
         if (outputFile(console, files, store, source)) rescue.saved();
         return {};
       }},
      {"5-Exit to main menu", [&]() -> Next { return SubMenuExit::MainMenu; }},
  };
  runMenu<SubMenuExit>(console, kListTitle, 1, entries);
}

template <Store S>
void managerList(Console& console, S& store, const std::string& password, Rescue& rescue) {
  if (inputPassword(console, password) != PasswordCheck::Match) return;
  using Next = std::optional<SubMenuExit>;
  const MenuEntry<SubMenuExit> entries[] = {
      {"1-Insert information",
       [&]() -> Next { return insertRecord(console, store, rescue), Next(); }},
      {"2-Delete information",
       [&]() -> Next { return deleteRecord(console, store, rescue), Next(); }},
      {"3-Change information",
       [&]() -> Next { return changeRecord(console, store, rescue), Next(); }},
      {"4-Exit to main menu", [&]() -> Next { return SubMenuExit::MainMenu; }},
  };
  runMenu<SubMenuExit>(console, kListTitle, 1, entries);
}

template <Store S>
SubMenuExit settingList(Console& console, S& store, std::string& password, Rescue& rescue) {
  if (inputPassword(console, password) != PasswordCheck::Match) return SubMenuExit::MainMenu;
  using Next = std::optional<SubMenuExit>;
  const MenuEntry<SubMenuExit> entries[] = {
      {"1-Change the password",
       [&]() -> Next {
         enterPassword(console, password);
         console.printLine("Complete!");
         console.keyPause();
         return {};
       }},
      {"2-Initialize",
       [&]() -> Next {
         // The records' edits go with them, as "2-Initialize" has it.
         rescue.forget();
         store.release();
         return SubMenuExit::Initialize;
       }},
      {"3-Exit to main menu", [&]() -> Next { return SubMenuExit::MainMenu; }},
  };
  return runMenu<SubMenuExit>(console, kListTitle, 1, entries);
}

template <Store S>
MainMenuExit mainMenu(Console& console, FileSystem& files, S& store, std::string& password,
                      const Source& source, Rescue& rescue) {
  using Next = std::optional<MainMenuExit>;
  const MenuEntry<MainMenuExit> entries[] = {
      {"0-Help", [&]() -> Next { return printHelp(console), Next(); }},
      {"1-Student List",
       [&]() -> Next { return studentList(console, files, store, source, rescue), Next(); }},
      {"2-Manager List",
       [&]() -> Next { return managerList(console, store, password, rescue), Next(); }},
      {"3-Setting List",
       [&]() -> Next {
         if (settingList(console, store, password, rescue) == SubMenuExit::Initialize) {
           return MainMenuExit::Initialize;
         }
         return {};
       }},
      {"4-Exit", [&]() -> Next { return MainMenuExit::Exit; }},
  };
  return runMenu<MainMenuExit>(console, "Choose a list to continue:", 0, entries);
}

}  // namespace mis
