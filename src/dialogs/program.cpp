#include "dialogs/program.h"

#include <memory>
#include <new>
#include <string>

#include "console/console.h"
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
      int result;
      if (choose(console) == 0) {
        initialize_S(console, *table, password);
        result = mainmenu_S(console, *table, password);
      } else {
        if (!initialize_L(console, chain, password)) continue;
        result = mainmenu_L(console, chain, password);
      }
      if (result == 1) return 0;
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
