#include "dialogs/menus.h"

namespace mis {

namespace {
constexpr std::string_view kMainEntries[] = {"0-Help", "1-Student List", "2-Manager List",
                                             "3-Setting List", "4-Exit"};
constexpr std::string_view kStudentEntries[] = {"1-Search for information", "2-Search by score",
                                                "3-Find statistics", "4-Output a file",
                                                "5-Exit to main menu"};
constexpr std::string_view kManagerEntries[] = {"1-Insert information", "2-Delete information",
                                                "3-Change information", "4-Exit to main menu"};
constexpr std::string_view kSettingEntries[] = {"1-Change the password", "2-Initialize",
                                                "3-Exit to main menu"};
constexpr std::string_view kListTitle = "Choose an action to continue:";
constexpr std::string_view kProgramName = "Welcome to Management Information System";
constexpr std::string_view kProducer = "Produced by KV58317394";
}  // namespace

const Menu kMainMenu{"Choose a list to continue:", kMainEntries, 0};
const Menu kStudentList{kListTitle, kStudentEntries, 1};
const Menu kManagerList{kListTitle, kManagerEntries, 1};
const Menu kSettingList{kListTitle, kSettingEntries, 1};

void printMenu(Console& console, const Menu& menu) {
  console.separator();
  console.printLine(menu.title);
  for (std::string_view entry : menu.entries) console.printLine(entry);
}

int runMenu(Console& console, const Menu& menu, std::span<const MenuAction> actions) {
  for (;;) {
    console.lineDiscard();
    printMenu(console, menu);
    std::optional<int32_t> answer = console.readNumber();
    if (!answer || *answer < menu.firstAnswer ||
        *answer - menu.firstAnswer >= static_cast<int32_t>(actions.size())) {
      console.errorLine(kInputError);
      continue;
    }
    if (std::optional<int> result = actions[*answer - menu.firstAnswer]()) return *result;
  }
}

void printMainmenu(Console& console) { printMenu(console, kMainMenu); }
void printStudentlist(Console& console) { printMenu(console, kStudentList); }
void printManagerlist(Console& console) { printMenu(console, kManagerList); }
void printSettinglist(Console& console) { printMenu(console, kSettingList); }

void printHelp(Console& console) {
  console.separator();
  for (std::string_view line : {
           kProgramName,
           kProducer,
           std::string_view("You don't need the password to enter the Student List."),
           std::string_view("In this list, you can search, find statistics or output a file."),
           std::string_view(
               "After inputing the password, you can enter the Manager List and Setting List."),
           std::string_view(
               "In the manager list, you can insert, delete or alter the information."),
           std::string_view(
               "In the setting list, you can change the password or initialize again."),
           std::string_view("Press any key to go back to main menu."),
       }) {
    console.printLine(line);
  }
  console.keyPause();
}

int choose(Console& console) {
  console.separator();
  console.printLine(kProgramName);
  console.printLine(kProducer);
  console.separator();
  console.printLine("Please choose a sequential list/a linked list");
  for (;;) {
    console.printLine("Input 1 for a sequential list, 2 for a linked list:");
    std::optional<int32_t> answer = console.readNumber();
    if (answer == 1) {
      console.printLine("Choose complete! A sequential list is ready.");
      return 0;
    }
    if (answer == 2) {
      console.printLine("Choose complete! A linked list is ready.");
      return 1;
    }
    console.errorLine(kInputError);
    console.lineDiscard();
  }
}

}  // namespace mis
