// A store loaded from given records, then driven by commands: the transcript
// after the first main menu, so tests compare only what their commands show.
#pragma once

#include <string>
#include <vector>

#include "datagen.h"
#include "support/fake_file_system.h"
#include "support/process.h"
#include "support/session.h"

namespace mis::test {

enum class Structure { Sequential = 1, Linked = 2 };

inline const char* name(Structure s) {
  return s == Structure::Sequential ? "sequential" : "linked";
}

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

class Fixture {
 public:
  // Writes `records` as data.dat in a fresh folder.
  explicit Fixture(const std::vector<Data>& records) {
    datagen::writeDataFile(file("data.dat"), records);
  }
  std::string file(const std::string& name) const { return dir_.file(name); }
  const std::string& path() const { return dir_.path(); }

  // Loads data.dat into `structure` with password "pw", then types `commands`.
  Driven run(Structure structure, const std::string& commands,
             NodeAllocator& nodes = heapNodeAllocator(), const TextCodec* codec = nullptr) const {
    return afterFirstMenu(runSession(std::to_string(static_cast<int>(structure)) + "\n" +
                                         file("data.dat") + "\npw\npw\n" + commands,
                                     nodes, codec));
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
    return afterFirstMenu(
        runSession(std::to_string(static_cast<int>(structure)) + "\ndata.dat\npw\npw\n" + commands,
                   heapNodeAllocator(), nullptr, files));
  }

  FakeFileSystem files;
};

inline const Structure kBothStructures[] = {Structure::Sequential, Structure::Linked};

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
