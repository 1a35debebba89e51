// mis: keeps a list of student records in a console dialog.
#include <unistd.h>

#include <csignal>

#include "shell/console.h"
#include "shell/program.h"
#include "shell/terminal.h"
#include "stores/linked_store.h"

int main() {
  // Output nobody reads any more is dropped (see FdOutput); the dialog goes
  // on instead of dying of SIGPIPE, maybe with the terminal's echo off.
  std::signal(SIGPIPE, SIG_IGN);
  mis::FdInput in(STDIN_FILENO);
  mis::FdOutput out(STDOUT_FILENO);
  mis::PosixTerminal terminal(STDIN_FILENO);
  return mis::runProgram({in, out, terminal, mis::heapNodeAllocator()});
}
