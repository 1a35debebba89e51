// Running whole sessions in-process from a string, and the fixed texts that
// transcripts are made of.
#pragma once

#include <string>
#include <string_view>

#include "console/console.h"
#include "console/terminal.h"
#include "dialogs/program.h"
#include "records/file_system.h"
#include "stores/linked_store.h"

namespace mis::test {

struct Session {
  std::string out;
  int status = -1;
  int pauses = 0;
  int echoOff = 0;
  int echoOn = 0;
};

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

// Fails the n-th allocation and every one after it (counting from 1).
class FailingNodes : public NodeAllocator {
 public:
  explicit FailingNodes(long failFrom) : failFrom_(failFrom) {}
  Student* allocate() override {
    if (++count_ >= failFrom_) return nullptr;
    ++live;
    return heapNodeAllocator().allocate();
  }
  void release(Student* node) override {
    if (node != nullptr) --live;
    heapNodeAllocator().release(node);
  }
  long live = 0;

 private:
  long failFrom_;
  long count_ = 0;
};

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
inline const std::string kAskFile = "Please input the name of the original file:\n";
inline const std::string kSetPassword =
    "Now please enter the new password, finishing with \"enter\"\nInput again to confirm:\n";
inline const std::string kInitialized = "Initialization complete!\n";
inline const std::string kAskPassword = "Please enter the password\n";
inline const std::string kError = "\aERR: Input error, try again.\n";

inline std::string loadedText(std::string_view lines, int total) {
  return kAskFile + std::string(lines) + "\nReading complete!\nTotal: " + std::to_string(total) +
         "\n" + kSetPassword + kInitialized;
}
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

// A transcript with the line ends of Windows text mode, and back.
inline std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  for (size_t at; (at = text.find(from)) != std::string_view::npos;) {
    out.append(text.substr(0, at)).append(to);
    text.remove_prefix(at + from.size());
  }
  return out.append(text);
}
inline std::string withCrLf(std::string_view text) { return replaceAll(text, "\n", "\r\n"); }
inline std::string withoutCrLf(std::string_view text) { return replaceAll(text, "\r\n", "\n"); }

// Fields that record lines show, in the order shown.
inline std::string line(int serial, std::string_view number, std::string_view name, bool male,
                        int score) {
  return std::to_string(serial) + "\t" + std::string(number) + "\t" + std::string(name) + "\t" +
         (male ? "\xC4\xD0\t" : "\xC5\xAE\t") + std::to_string(score) + "\n";
}

}  // namespace mis::test
