// Writing an export file without losing what the name held before, and
// without changing what the file is. A new file, and an existing regular file
// that the new one can stand in for (the same owner, group, permissions,
// extended attributes and ACL, no other name), are written to a temporary
// beside it, synced, put in its place in one step, and the folder synced; a
// symbolic link is followed and the file it leads to replaced so, in its own
// folder. Only what must be is written in place: a file with other names, a
// file whose owner or attributes a temporary cannot take, a file beside which
// no temporary can be made. Such a file is opened the way creating it would
// be, so that the system's checks decide; it is locked against other
// exports, and its earlier bytes are first copied into a named backup on the
// disk (beside it, else beside the data file, else in the current folder,
// else in the home folder), which stays if the program dies before the new
// bytes are synced; where no place takes one, the file is refused as it is. A
// device or a FIFO only takes the bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace mis {

enum class WriteResult {
  Written,       // a regular file holds the content
  Passed,        // a device or a FIFO took it: no file holds it
  NotTaken,      // a device or a FIFO did not take it all: no file holds it
  CannotCreate,  // nothing changed
  WriteFailed,   // the name holds what it held before
  NotMade,       // nothing had the name, and nothing has it now
  NotSynced,     // in its place, but the system did not say its name is on the disk
  Cut,           // written in place, failed, and so did writing the earlier bytes back
  Busy,          // written in place by another export now; nothing changed
  NoLocks,       // to be written in place, where no lock keeps other exports out; nothing changed
  NoBackup,      // to be written in place, and no copy of it could be made; nothing changed
  NoMemory,      // nothing changed
};

// Whether the content reached its place (a file, or a device).
inline bool written(WriteResult result) {
  return result == WriteResult::Written || result == WriteResult::Passed;
}

// A text file's "\n" is the system's line end (CR LF on Windows); a binary
// file is written byte for byte.
enum class FileMode { Text, Binary };

// Collects an export's content and writes it in large blocks. Its memory is
// taken when it is made, before any file is touched.
class FileWriter {
 public:
  FileWriter(FileSystem& files, FileMode mode);
  void write(std::string_view bytes);
  // False once any write has failed.
  bool flush();

  void attach(FileHandle file) { file_ = file; }
  // The bytes the file took.
  uint64_t written() const { return written_; }

 private:
  void put(std::string_view bytes);

  FileSystem& files_;
  FileHandle file_ = kNoFile;
  std::string_view lineEnd_;       // empty: "\n" is written as it is
  std::unique_ptr<char[]> block_;  // not cleared: only what is put in is written
  size_t used_ = 0;
  uint64_t written_ = 0;
  bool ok_ = true;
};

// What an export says beside its result: after Cut, the file that holds the
// earlier bytes (empty when none could be kept); and a backup of the file's
// earlier bytes that an export cut short before left, found beside it.
struct WriteNotes {
  std::string kept;
  std::string leftOver;
};

// Writes `content` to the file `name`. `dataFile`, if given, is the data
// file the content came from, whose folder may hold the backup of a file
// written in place where the file's own folder cannot.
WriteResult writeExportFile(FileSystem& files, const std::string& name, FileMode mode,
                            const std::function<void(FileWriter&)>& content,
                            WriteNotes* notes = nullptr, const std::string& dataFile = "");

// The name of the backup of `name`'s earlier bytes while it is written in
// place, with `number` (0: none) to set it apart from earlier ones.
std::string backupName(const std::string& name, int number);

}  // namespace mis
