#include "dialogs/menus.h"

namespace mis {

namespace {
constexpr std::string_view kProgramName = "Welcome to Management Information System";
constexpr std::string_view kProducer = "Produced by KV58317394";
}  // namespace

void printMenuTitle(Console& console, std::string_view title) {
  console.separator();
  console.printLine(title);
}

void printHelp(Console& console) {
  console.separator();
  // Every element must be a std::string_view: the loop deduces one element type for the braced
  // list, and a bare literal among them would not compile.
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

Structure choose(Console& console) {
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
      return Structure::Sequential;
    }
    if (answer == 2) {
      console.printLine("Choose complete! A linked list is ready.");
      return Structure::Linked;
    }
    console.printLine(kInputError);
    console.lineDiscard();
  }
}

}  // namespace mis
