// Running whole sessions in-process from a string, and the fixed texts that
// transcripts are made of.
#pragma once

#include <string>
#include <string_view>

#include "dialogs/menus.h"
#include "dialogs/program.h"
#include "platform/file_system.h"
#include "support/doubles.h"

namespace mis::test {

struct Session {
  std::string out;
  int status = -1;
  // Counts the pause after loading too, which is why afterFirstMenu subtracts one.
  int pauses = 0;
  int echoOff = 0;
  int echoOn = 0;
};

// With the default `files` the session works on the real disk; FakeFixture passes its own file
// system to keep everything in memory.
inline Session runSession(std::string input, NodeAllocator& nodes = heapNodeAllocator(),
                          const TextCodec* codec = nullptr,
                          FileSystem& files = systemFileSystem()) {
  StringInput in(std::move(input), 7);  // small reads: nothing may depend on them
  StringOutput out;
  NoTerminal terminal;
  Session s;
  s.status = runProgram({in, out, terminal, nodes, files, codec});
  s.out = std::move(out.text);
  s.pauses = terminal.pauses;
  s.echoOff = terminal.echoOff;
  s.echoOn = terminal.echoOn;
  return s;
}

// The leading line feed ends no line of its own: after text that already ends in one, it shows as
// an empty line above the stars.
inline std::string separatorText() {
  return "\n************************************************\n\n";
}
inline std::string bannerText() {
  return separatorText() + "Welcome to Management Information System\nProduced by KV58317394\n" +
         separatorText() + "Please choose a sequential list/a linked list\n" +
         "Input 1 for a sequential list, 2 for a linked list:\n";
}
inline const std::string kChoseSequential = "Choose complete! A sequential list is ready.\n";
inline const std::string kChoseLinked = "Choose complete! A linked list is ready.\n";

// The program's structures as a test types and sees them: the answer that
// chooses one, and the line that confirms it.
inline const Structure kBothStructures[] = {Structure::Sequential, Structure::Linked};
// Relies on the enumerators' values following the banner's numbering: value 0 gives "1", value 1
// gives "2".
inline std::string answerFor(Structure s) { return std::to_string(static_cast<int>(s) + 1); }
inline const std::string& chosenText(Structure s) {
  return s == Structure::Sequential ? kChoseSequential : kChoseLinked;
}
inline const char* name(Structure s) {
  return s == Structure::Sequential ? "sequential" : "linked";
}
inline const std::string kAskFile = "Please input the name of the original file:\n";
inline const std::string kSetPassword =
    "Now please enter the new password, finishing with \"enter\"\nInput again to confirm:\n";
inline const std::string kInitialized = "Initialization complete!\n";
inline const std::string kAskPassword = "Please enter the password\n";
inline const std::string kError = "\aERR: Input error, try again.\n";

// `lines` must bring its own line feeds; the one added after it then makes an empty line, even
// when `lines` is empty.
inline std::string loadedText(std::string_view lines, int total) {
  return kAskFile + std::string(lines) + "\nReading complete!\nTotal: " + std::to_string(total) +
         "\n" + kSetPassword + kInitialized;
}
// afterFirstMenu looks for kInitialized directly followed by this text, so a menu worded
// differently here makes its result start with "<not loaded>".
inline std::string mainMenuText() {
  return separatorText() +
         "Choose a list to continue:\n0-Help\n1-Student List\n2-Manager List\n3-Setting "
         "List\n4-Exit\n";
}
inline std::string studentListText() {
  return separatorText() +
         "Choose an action to continue:\n1-Search for information\n2-Search by score\n3-Find "
         "statistics\n4-Output a file\n5-Exit to main menu\n";
}
inline std::string managerListText() {
  return separatorText() +
         "Choose an action to continue:\n1-Insert information\n2-Delete information\n3-Change "
         "information\n4-Exit to main menu\n";
}
inline std::string settingListText() {
  return separatorText() +
         "Choose an action to continue:\n1-Change the password\n2-Initialize\n3-Exit to main "
         "menu\n";
}

// Fields that record lines show, in the order shown.
inline std::string line(int serial, std::string_view number, std::string_view name, bool male,
                        int score) {
  // The fourth column is two raw bytes that are not valid UTF-8, so they stay written as escapes.
  return std::to_string(serial) + "\t" + std::string(number) + "\t" + std::string(name) + "\t" +
         (male ? "\xC4\xD0\t" : "\xC5\xAE\t") + std::to_string(score) + "\n";
}

}  // namespace mis::test
