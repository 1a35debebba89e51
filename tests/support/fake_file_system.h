// A file system in memory for in-process sessions and the fuzzer: files of
// bytes under plain names, the files open, and faults on demand (an
// operation that fails, a file cut or removed while it is read). Names are
// plain strings: a name's folder is what comes before its last '/', and
// files can be created where that is "" or a folder that was added.
// Without gtest, so that the fuzzer can use it too.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace mis::test {

class FakeFileSystem : public FileSystem {
 public:
  enum class Op {
    OpenToRead,
    OpenToWrite,
    CreateTemporary,
    Read,
    Write,
    Truncate,
    Rewind,
    Lock,
    Sync,
    Close,
    Stat,
    StatName,
    CopyOwnership,
    GiveName,
    Rename,
    Remove,
    SyncFolder,
    CopyAttributes,
  };

  struct File {
    FileKind kind = FileKind::Regular;
    std::string bytes;
    // false: opening it to write is refused, as for a read-only file or
    // another user's; for a folder, no file can be created in it.
    bool writable = true;
    // false: a temporary cannot take the file's owner and group.
    bool ownerKept = true;
    // Extended attributes or an ACL.
    bool attributes = false;
    // false: a temporary cannot take them.
    bool attributesKept = true;
  };

  // Names of files (not folders) may be at most this long, as on most
  // systems.
  static constexpr size_t kNameMax = 255;

  // A regular file holding `bytes`, or any file, under `name` (replacing
  // what had that name).
  void put(const std::string& name, std::string bytes);
  void add(const std::string& name, File file);
  // `other` becomes another name of the file `name` (a hard link).
  void link(const std::string& name, const std::string& other);
  // `link` becomes a symbolic link to the name `target`, which opening it
  // follows.
  void symlink(const std::string& target, const std::string& link);
  // A folder, where files can be created.
  void addFolder(const std::string& name);

  // The file of that name; nullptr when there is none.
  const File* find(const std::string& name) const;
  std::optional<std::string> bytes(const std::string& name) const;
  // Every name, folders included, sorted.
  std::vector<std::string> names() const;

  // The nth call of `op` from now on fails (1: the next one); with
  // failFrom, every later one too.
  void fail(Op op, int nth = 1);
  void failFrom(Op op, int nth = 1);
  // The nth call of any operation from now on fails.
  void failCall(long nth);
  // `action` runs right after the nth read from now on.
  void afterRead(int nth, std::function<void()> action);
  // A file gets shorter or loses a name; files open keep reading what is
  // left, or all of it when the name went.
  void cut(const std::string& name, size_t size);
  void erase(const std::string& name);

  // Files opened and not closed yet; temporaries that still have the name
  // they were created under, but for backups of a file written in place
  // (".mis-backup"), which stay where the file was cut.
  size_t openFiles() const;
  size_t temporaries() const;

  // The operations that were made to fail, in order.
  std::vector<Op> faults;

  // The most bytes a read gives, as one cut short by a signal does.
  size_t readSize = SIZE_MAX;
  // The largest a file may grow, as under a file-size limit: a write beyond
  // it takes what fits, the next one fails.
  size_t sizeLimit = SIZE_MAX;
  // Files locked now.
  size_t locked() const { return locked_.size(); }
  // false: the file system has no locks.
  bool locks = true;
  std::string home;
  // false: no file can be created in the current folder.
  bool currentFolderWritable = true;
  // Names that are not on the disk yet: made or renamed to since the last
  // syncFolder of their folder.
  std::set<std::string> unsyncedNames;

  FileHandle openToRead(const std::string& name) override;
  Opened openToWrite(const std::string& name) override;
  Opened createTemporary(const std::string& name, bool ownerOnly) override;
  bool giveName(FileHandle file, const std::string& name) override;
  bool rename(const std::string& from, const std::string& to) override;
  long read(FileHandle file, unsigned char* buffer, size_t size) override;
  long write(FileHandle file, std::string_view bytes) override;
  bool truncate(FileHandle file, uint64_t size) override;
  bool rewind(FileHandle file) override;
  bool remove(const std::string& name) override;
  bool syncFolder(const std::string& name) override;
  LockResult tryLock(FileHandle file) override;
  void unlock(FileHandle file) override;
  void pause(unsigned) override {}
  bool sync(FileHandle file) override;
  bool close(FileHandle file) override;
  std::optional<FileInfo> stat(FileHandle file) override;
  std::optional<FileInfo> statName(const std::string& name) override;
  std::optional<std::string> pathOf(FileHandle file) override;
  bool copyOwnership(FileHandle target, FileHandle temporary) override;
  bool copyAttributes(FileHandle target, FileHandle temporary) override;
  std::string homeFolder() override { return home; }

 private:
  struct Node {
    File file;
    uint64_t number = 0;
    uint64_t links = 0;
  };
  struct Open {
    std::shared_ptr<Node> node;
    size_t at = 0;
    std::string name;  // the name it was opened by, links followed
  };

  bool failing(Op op);
  // What a name leads to: the name a symbolic link names, else itself.
  const std::string& followed(const std::string& name) const;
  bool folderExists(const std::string& name) const;
  bool folderWritable(const std::string& name) const;
  bool tooLong(const std::string& name) const;
  Node* node(FileHandle file);
  std::shared_ptr<Node> make(File file);
  void bind(const std::string& name, std::shared_ptr<Node> node);
  FileHandle openHandle(std::shared_ptr<Node> node, const std::string& name);
  std::string folderOf(const std::string& name) const;
  // A name's folder ends at its last '/', on every system.
  static size_t folderLength(std::string_view name);
  FileInfo infoOf(const Node& node) const;

  std::map<std::string, std::shared_ptr<Node>> names_;
  std::vector<Open> open_;
  // The names temporaries were created under.
  std::set<std::string> temporaries_;
  // Symbolic links, by name, and the names they lead to.
  std::map<std::string, std::string> links_;
  std::set<FileHandle> locked_;
  uint64_t nextNumber_ = 1;
  struct Failing {
    int nth;
    bool onward;
  };
  std::map<Op, Failing> failing_;
  long failCall_ = 0;
  int readHook_ = 0;
  std::function<void()> readAction_;
};

}  // namespace mis::test
