// The tests' one fixture: a fresh folder holding data.dat made of given
// records. A test either runs a whole session over it (load() gives what a
// user types to load the file) or, through run(), loads the file and types
// commands, comparing only what the commands show. FakeFixture does the same
// over a file system in memory.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "datagen.h"
#include "support/fake_file_system.h"
#include "support/files.h"
#include "support/session.h"

namespace mis::test {

struct Driven {
  std::string out;  // everything after the first main menu
  int status;
  int pauses;  // key pauses after loading
};

// The transcript of a session after its first main menu.
inline Driven afterFirstMenu(const Session& s) {
  std::string start = kInitialized + mainMenuText();
  size_t at = s.out.find(start);
  std::string rest =
      at == std::string::npos ? "<not loaded>\n" + s.out : s.out.substr(at + start.size());
  return {rest, s.status, s.pauses - 1};
}

// What a user types to choose `structure`, load `file` and set `password`.
inline std::string loadAnswers(Structure structure, const std::string& file,
                               std::string_view password = "pw") {
  std::string pw(password);
  return answerFor(structure) + "\n" + file + "\n" + pw + "\n" + pw + "\n";
}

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
    return loadAnswers(structure, file("data.dat"), password);
  }

  // Loads data.dat into `structure` with password "pw", then types `commands`.
  Driven run(Structure structure, const std::string& commands,
             NodeAllocator& nodes = heapNodeAllocator(), const TextCodec* codec = nullptr) const {
    return afterFirstMenu(runSession(load(structure) + commands, nodes, codec));
  }

 private:
  TempDir dir_;
};

// The same over a file system in memory, which holds data.dat and every file
// the session writes.
class FakeFixture {
 public:
  explicit FakeFixture(const std::vector<Data>& records) {
    files.put("data.dat", datagen::encode(records));
  }
  Driven run(Structure structure, const std::string& commands) {
    return afterFirstMenu(runSession(loadAnswers(structure, "data.dat") + commands,
                                     heapNodeAllocator(), nullptr, files));
  }

  FakeFileSystem files;
};

// What a score search over every score shows for `records`, after the
// Student List.
inline const std::string kListEverything = "2\n-32768\n32767\n";
inline std::string listing(const std::vector<Data>& records) {
  std::string text = studentListText() + "Input the beginning score:\nInput the ending score:\n";
  for (const Data& r : records) {
    char line[kRecordLineMax];
    text.append(line, formatRecordLine(r, line));
  }
  return text + "Total: " + std::to_string(records.size());
}

}  // namespace mis::test
