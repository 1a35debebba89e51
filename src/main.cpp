// mis: keeps a list of student records in a console dialog.
#include <unistd.h>

#include "shell/arguments.h"
#include "shell/console.h"
#include "shell/program.h"
#include "shell/terminal.h"
#include "stores/linked_store.h"

int main(int argc, char** argv) {
  if (argc > 1) {
    mis::FdOutput out(STDOUT_FILENO), err(STDERR_FILENO);
    return mis::runArguments({argv + 1, static_cast<size_t>(argc - 1)}, out, err);
  }
  mis::FdInput in(STDIN_FILENO);
  mis::FdOutput out(STDOUT_FILENO);
  mis::PosixTerminal terminal(STDIN_FILENO);
  return mis::runProgram({in, out, terminal, mis::heapNodeAllocator()});
}
