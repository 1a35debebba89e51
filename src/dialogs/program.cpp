#include "dialogs/program.h"

#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "console/console.h"
#include "dialogs/loading.h"
#include "dialogs/menus.h"
#include "dialogs/messages.h"
#include "stores/linked_store.h"
#include "stores/sequential_store.h"

namespace mis {

namespace {
// The console's buffers, the terminal's code page and the reading of a data
// file take about half of it.
constexpr size_t kStartMemory = size_t{2} << 20;
}  // namespace

bool enoughMemoryToStart() {
  // Through a volatile, so that the allocation is really made.
  void* volatile room = std::malloc(kStartMemory);
  bool enough = room != nullptr;
  std::free(room);
  return enough;
}

int runProgram(const ProgramIo& io) {
  Console console(io.in, io.out, io.terminal);
  console.setTextCodec(io.codec);
  std::string password;
  auto table = std::make_unique<SequentialStore>();
  LinkedStore chain(io.nodes);
  try {
    for (;;) {
      MainMenuExit result;
      if (choose(console) == Structure::Sequential) {
        loadRecords(console, io.files, *table, password);
        result = mainMenu(console, io.files, *table, password);
      } else {
        // Without even a head node there is no chain: choose again.
        if (!loadRecords(console, io.files, chain, password)) continue;
        result = mainMenu(console, io.files, chain, password);
      }
      if (result == MainMenuExit::Exit) return 0;
    }
  } catch (const EndOfInput&) {
    return 1;
  } catch (const std::bad_alloc&) {
    // Answers too long for memory are dropped where they are read; memory
    // that runs out anywhere else ends the session, though not in silence.
    console.errorLine(kNotEnoughSpace);
    return 1;
  }
}

}  // namespace mis
