#include "dialogs/program.h"

#include <memory>
#include <new>
#include <string>

#include "console/console.h"
#include "dialogs/loading.h"
#include "dialogs/menus.h"
#include "stores/linked_store.h"
#include "stores/sequential_store.h"

namespace mis {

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
    // An answer too long for memory: it cannot be read, so the input ends
    // here, as at its end.
    return 1;
  }
}

}  // namespace mis
