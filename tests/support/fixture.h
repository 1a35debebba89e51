// The tests' one fixture: a fresh folder holding data.dat made of given
// records. A test either runs a whole session over it (load() gives what a
// user types to load the file) or, through run(), loads the file and types
// commands, comparing only what the commands show.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "datagen.h"
#include "support/files.h"
#include "support/session.h"

namespace mis::test {

struct Driven {
  std::string out;  // everything after the first main menu
  int status;
  int pauses;  // key pauses after loading
};

class Fixture {
 public:
  // Writes `records` as data.dat in a fresh folder.
  explicit Fixture(const std::vector<Data>& records) {
    datagen::writeDataFile(file("data.dat"), records);
  }
  std::string file(const std::string& name) const { return dir_.file(name); }
  const std::string& path() const { return dir_.path(); }

  // What a user types to choose `structure`, load data.dat and set `password`.
  std::string load(Structure structure, std::string_view password = "pw") const {
    std::string pw(password);
    return answerFor(structure) + "\n" + file("data.dat") + "\n" + pw + "\n" + pw + "\n";
  }

  // Loads data.dat into `structure` with password "pw", then types `commands`.
  Driven run(Structure structure, const std::string& commands,
             NodeAllocator& nodes = heapNodeAllocator(), const TextCodec* codec = nullptr) const {
    Session s = runSession(load(structure) + commands, nodes, codec);
    std::string start = kInitialized + mainMenuText();
    size_t at = s.out.find(start);
    std::string rest =
        at == std::string::npos ? "<not loaded>\n" + s.out : s.out.substr(at + start.size());
    return {rest, s.status, s.pauses - 1};
  }

 private:
  TempDir dir_;
};

}  // namespace mis::test
