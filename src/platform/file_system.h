// The file system as the program uses it: data files opened to read, export
// files written beside their target and put in its place, or written in place.
// Only these primitives differ per system (systemFileSystem()); the policy
// over them is the same everywhere, and tests and the fuzzer run it over a
// file system held in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace mis {

// An open file: a descriptor on POSIX, a handle on Windows.
using FileHandle = std::intptr_t;
inline constexpr FileHandle kNoFile = -1;

// Link is only ever the answer of statName: an open file is what a link
// leads to.
enum class FileKind { Regular, Folder, Device, Pipe, Link, Other };

struct FileInfo {
  FileKind kind = FileKind::Other;
  uint64_t size = 0;
  uint64_t links = 1;  // names of the file (hard links)
  // Two files with the same device and number are one file.
  uint64_t device = 0;
  uint64_t number = 0;
  // Extended attributes or an access control list, which a new file made in
  // its place would not have (only stat of an open file tells).
  bool attributes = false;
};

inline bool sameFile(const FileInfo& a, const FileInfo& b) {
  return a.device == b.device && a.number == b.number;
}

enum class OpenError { None, Missing, Exists, NameTooLong, Refused };

struct Opened {
  FileHandle handle = kNoFile;
  OpenError error = OpenError::None;
  // openToWrite made the file: its name was a link that led nowhere.
  bool created = false;
  // createTemporary's file has its name already.
  bool named = false;
};

enum class LockResult { Locked, Busy, NoLocks };

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Opens a file to read, without waiting for anything (a FIFO's writer);
  // kNoFile when it cannot be opened.
  virtual FileHandle openToRead(const std::string& name) = 0;
  // Opens an existing file to write the way creating it would, so that the
  // system's own checks decide (permission, protected links, a folder, a
  // FIFO without a reader: Refused), but without emptying it and without
  // waiting; writing starts at its beginning. A link that leads nowhere
  // gets its file made (`created`).
  virtual Opened openToWrite(const std::string& name) = 0;
  // Creates a new file to read and write in the folder of `name`, never
  // an existing file and never through a link; `ownerOnly`: no one else may
  // read it (a copy of another file's bytes). Where the system can, the file
  // has no name until giveName gives it one, so that nothing of it outlives
  // the program; elsewhere it is called `name` at once (`named`).
  virtual Opened createTemporary(const std::string& name, bool ownerOnly) = 0;
  // Gives a file made without a name the name `name`; false when that is
  // taken or cannot be.
  virtual bool giveName(FileHandle file, const std::string& name) = 0;
  // Puts the file `from` in the place of `to` in one step, replacing what is
  // there. The new name is on the disk only once syncFolder(to) is done.
  virtual bool rename(const std::string& from, const std::string& to) = 0;
  // Removes the name `name` (never a folder's).
  virtual bool remove(const std::string& name) = 0;
  // Waits until the names in the folder of `name` are on the disk, as a
  // file's bytes are after sync.
  virtual bool syncFolder(const std::string& name) = 0;

  // The bytes read (0 at the end, -1 on an error); the bytes written (-1 on
  // an error).
  virtual long read(FileHandle file, unsigned char* buffer, size_t size) = 0;
  virtual long write(FileHandle file, std::string_view bytes) = 0;
  virtual bool truncate(FileHandle file, uint64_t size) = 0;
  // Back to the start of the file, to read or write it again.
  virtual bool rewind(FileHandle file) = 0;
  // Waits until the file's bytes are on the disk.
  virtual bool sync(FileHandle file) = 0;
  virtual bool close(FileHandle file) = 0;
  virtual std::optional<FileInfo> stat(FileHandle file) = 0;
  // What `name` itself is, a link not followed; nullopt when nothing has
  // that name.
  virtual std::optional<FileInfo> statName(const std::string& name) = 0;
  // The name the open file has, every link on the way resolved; nullopt
  // where the system does not tell.
  virtual std::optional<std::string> pathOf(FileHandle file) = 0;

  // Takes, without waiting, a lock on a file open to write that other
  // exports of it take too; unlock (or closing the file) lets it go.
  virtual LockResult tryLock(FileHandle file) = 0;
  virtual void unlock(FileHandle file) = 0;
  // Waits that long, as between two tries of a lock.
  virtual void pause(unsigned milliseconds) = 0;

  // Gives `temporary` the owner, group and permissions of `target`; false
  // when it cannot have them all. Writing may clear a set-id bit: given
  // again once the content is written, they stay.
  virtual bool copyOwnership(FileHandle target, FileHandle temporary) = 0;
  // Gives `temporary` the extended attributes and the ACL of `target`;
  // false unless every one of them took.
  virtual bool copyAttributes(FileHandle target, FileHandle temporary) = 0;
  // The user's home folder; empty when there is none.
  virtual std::string homeFolder() = 0;
};

// What is fixed for the system, whatever file system the names are on: the
// length of the folder part of `name`, its last separator included (0 for a
// name in the current folder); this process's number; how a text file ends
// its lines.
size_t folderLength(std::string_view name);
long processId();
#ifdef _WIN32
inline constexpr std::string_view kTextLineEnd = "\r\n";
#else
inline constexpr std::string_view kTextLineEnd = "\n";
#endif

// The system's own file system.
FileSystem& systemFileSystem();
#ifndef _WIN32
// The same with temporaries named from the start, as on a system without
// unnamed files: for the tests of what removes them.
FileSystem& namedTemporaryFileSystem();
#endif

}  // namespace mis
