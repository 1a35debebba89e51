#include "dialogs/program.h"

#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "console/console.h"
#include "dialogs/loading.h"
#include "dialogs/menus.h"
#include "dialogs/messages.h"
#include "platform/terminal.h"
#include "records/rescue.h"
#include "stores/linked_store.h"
#include "stores/sequential_store.h"

namespace mis {

namespace {

// A rescue's walk over a store's records.
template <Store S>
RecordWalk recordsOf(const S& store) {
  return {&store, [](const void* records, RecordWalk::Take take, void* context) {
            static_cast<const S*>(records)->forEach(
                [&](const Data& record) { return take(record, context); });
          }};
}

// Nothing to rescue once the session is over, before its stores go.
class Forgotten {
 public:
  explicit Forgotten(Rescue& rescue) : rescue_(rescue) {}
  ~Forgotten() { rescue_.forget(); }
  Forgotten(const Forgotten&) = delete;
  Forgotten& operator=(const Forgotten&) = delete;

 private:
  Rescue& rescue_;
};
}  // namespace

// The console's buffers, the terminal's code page and the reading of a data
// file take about half of the default.
bool enoughMemoryToStart(size_t bytes) { return memoryToSpare(bytes); }

int runProgram(const ProgramIo& io) {
  Console console(io.in, io.out, io.terminal);
  console.setTextCodec(io.codec);
  console.setForeignTerminal(io.foreignTerminal);
  std::string password;
  Source dataFile;
  auto table = std::make_unique<SequentialStore>();
  LinkedStore chain(io.nodes);
  NoRescue noRescue;
  Rescue& rescue = io.rescue != nullptr ? *io.rescue : noRescue;
  Forgotten forgotten(rescue);
  try {
    for (;;) {
      MainMenuExit result;
      if (choose(console) == Structure::Sequential) {
        loadRecords(console, io.files, *table, password, dataFile);
        rescue.watch(dataFile.name, recordsOf(*table));
        result = mainMenu(console, io.files, *table, password, dataFile, rescue);
      } else {
        // Without even a head node there is no chain: choose again.
        if (!loadRecords(console, io.files, chain, password, dataFile)) continue;
        rescue.watch(dataFile.name, recordsOf(chain));
        result = mainMenu(console, io.files, chain, password, dataFile, rescue);
      }
      if (result == MainMenuExit::Exit) return 0;
    }
  } catch (const EndOfInput&) {
    // A terminal that hangs up ends the input, often before its signal
    // comes: the edits are rescued as the signal would have them.
    if (io.terminal.hungUp()) rescue.rescueNow();
    return 1;
  } catch (const std::bad_alloc&) {
    // Answers too long for memory are dropped where they are read; memory
    // that runs out anywhere else ends the session, though not in silence.
    console.printLine(kNotEnoughSpace);
    return 1;
  }
}

}  // namespace mis
