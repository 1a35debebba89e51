#include "saving/export_file.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "saving/temporary.h"

namespace mis {

namespace {

constexpr size_t kBlock = 1 << 16;

// Backups of one file at most: ".mis-backup", then ".mis-backup.1" and on.
constexpr int kMostBackups = 100;

// Writes all of `bytes`; the bytes the file took, those of a write that
// failed part-way included, go to `taken`.
bool writeAll(FileSystem& files, FileHandle file, std::string_view bytes, uint64_t* taken) {
  while (!bytes.empty()) {
    long n = files.write(file, bytes);
    if (n <= 0) return false;
    if (taken != nullptr) *taken += static_cast<uint64_t>(n);
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

std::string folderOf(const std::string& name) { return name.substr(0, folderLength(name)); }

}  // namespace

std::string backupName(const std::string& name, int number) {
  return name + ".mis-backup" + (number > 0 ? "." + std::to_string(number) : "");
}

FileWriter::FileWriter(FileSystem& files, FileMode mode) : files_(files), block_(new char[kBlock]) {
  if (mode == FileMode::Text && kTextLineEnd != "\n") lineEnd_ = kTextLineEnd;
}

void FileWriter::write(std::string_view bytes) {
  if (lineEnd_.empty()) return put(bytes);
  for (size_t lf; (lf = bytes.find('\n')) != std::string_view::npos;) {
    put(bytes.substr(0, lf));
    put(lineEnd_);
    bytes.remove_prefix(lf + 1);
  }
  put(bytes);
}

void FileWriter::put(std::string_view bytes) {
  while (!bytes.empty()) {
    if (used_ == kBlock) flush();
    size_t n = std::min(bytes.size(), kBlock - used_);
    std::memcpy(block_.get() + used_, bytes.data(), n);
    used_ += n;
    bytes.remove_prefix(n);
  }
}

bool FileWriter::flush() {
  ok_ = ok_ && writeAll(files_, file_, std::string_view(block_.get(), used_), &written_);
  used_ = 0;
  return ok_;
}

namespace {

// The lock that keeps other exports off a file written in place, for its
// lifetime; it waits a few seconds for one that holds it.
class FileLock {
 public:
  FileLock(FileSystem& files, FileHandle file) : files_(files), file_(file) {
    // 10 ms at a time for ten seconds.
    for (int tries = 1; (result_ = files.tryLock(file)) == LockResult::Busy && tries < 1000;
         ++tries) {
      files.pause(10);
    }
  }
  ~FileLock() {
    if (result_ == LockResult::Locked) files_.unlock(file_);
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  LockResult result() const { return result_; }

 private:
  FileSystem& files_;
  FileHandle file_;
  LockResult result_ = LockResult::NoLocks;
};

// An open file, closed with its owner.
class OpenFile {
 public:
  OpenFile(FileSystem& files, FileHandle handle) : files_(files), handle_(handle) {}
  ~OpenFile() { close(); }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  FileHandle handle() const { return handle_; }
  bool close() {
    if (handle_ == kNoFile) return true;
    FileHandle handle = handle_;
    handle_ = kNoFile;
    return files_.close(handle);
  }

 private:
  FileSystem& files_;
  FileHandle handle_;
};

// One export: its writer, the target opened when it exists, the new bytes'
// temporary, and the earlier bytes' backup while the target is written in
// place. Whatever way the export ends, memory running out included, nothing
// of it stays open, and no file of it stays but a backup that holds the
// only whole copy of the earlier bytes.
class Export {
 public:
  Export(FileSystem& files, const std::string& name, FileMode mode, WriteNotes& notes,
         const std::string& dataFile)
      : files_(files),
        name_(name),
        dataFile_(dataFile),
        writer_(files, mode),
        notes_(notes),
        newBytes_(files),
        backup_(files) {}

  WriteResult run(const std::function<void(FileWriter&)>& content) {
    WriteResult result = write(content);
    // A backup seen at the start may have been another export's, alive
    // then and gone once it was done: only one still there was cut short.
    if (!notes_.leftOver.empty() &&
        (notes_.leftOver == backupName_ || !files_.statName(notes_.leftOver))) {
      notes_.leftOver.clear();
    }
    return result;
  }

 private:
  WriteResult write(const std::function<void(FileWriter&)>& content) {
    findLeftOver(name_);
    std::optional<FileInfo> named = files_.statName(name_);
    if (!named) return writeNew(content, name_);
    Opened opened = files_.openToWrite(name_);
    if (opened.handle == kNoFile) return WriteResult::CannotCreate;
    OpenFile target(files_, opened.handle);
    std::optional<FileInfo> info = files_.stat(target.handle());
    if (!info) return WriteResult::CannotCreate;
    if (info->kind != FileKind::Regular) return writeDirectly(content, target);

    // The file itself, where a link led to it: replaced in its own folder.
    std::string path = name_;
    if (named->kind == FileKind::Link) {
      std::optional<std::string> resolved = files_.pathOf(target.handle());
      std::optional<FileInfo> there;
      if (resolved) there = files_.statName(*resolved);
      path = there && there->kind == FileKind::Regular && sameFile(*there, *info) ? *resolved : "";
      if (!path.empty() && path != name_) findLeftOver(path);
    } else if (!sameFile(*named, *info)) {
      path.clear();  // the name changed hands meanwhile
    }
    if (opened.created) {
      // A link that led nowhere: its file was made just now, and goes again
      // unless the export takes its place.
      if (path.empty()) return writeMade(content, target);
      target.close();
      WriteResult result = writeNew(content, path);
      if (!written(result)) removeMade(path, *info);
      return result == WriteResult::CannotCreate ? WriteResult::NotMade : result;
    }
    if (!path.empty() && info->links == 1) {
      std::optional<WriteResult> replaced = replace(content, target, path);
      if (replaced) return *replaced;
    }
    return writeInPlace(content, target, *info);
  }

  // A temporary for the new bytes beside `target`, named after it and this
  // process ("report.txt.4711.tmp"), or "mis.4711.tmp" in its folder where
  // that name would be too long; where a file has that name already, which
  // is never touched, a number follows ("report.txt.4711-2.tmp").
  bool createBeside(const std::string& target) {
    const std::string id = "." + std::to_string(processId());
    const std::string folder = folderOf(target);
    bool shortName = false;
    for (int attempt = 1; attempt <= 10; ++attempt) {
      std::string name = (shortName ? folder + "mis" : target) + id +
                         (attempt > 1 ? "-" + std::to_string(attempt) : "") + ".tmp";
      OpenError error = newBytes_.create(name, false);
      if (error == OpenError::NameTooLong && !shortName) {
        shortName = true;
        attempt = 0;
      } else if (error != OpenError::Exists) {
        return newBytes_.open();
      }
    }
    return false;
  }

  // The new bytes, written and synced in the temporary, which then takes
  // the place of `target`; `earlier`, if given, is the file there, open.
  WriteResult putNewBytes(const std::function<void(FileWriter&)>& content,
                          const std::string& target, OpenFile* earlier, WriteResult failed) {
    writer_.attach(newBytes_.handle());
    content(writer_);
    if (!writer_.flush() || !files_.sync(newBytes_.handle())) return failed;
    // Writing may have cleared a set-group-id bit: the modes come last.
    if (earlier != nullptr &&
        (!files_.copyOwnership(earlier->handle(), newBytes_.handle()) || !earlier->close())) {
      return failed;
    }
    bool synced = false;
    if (!newBytes_.putInPlace(target, &synced)) return failed;
    return synced ? WriteResult::Written : WriteResult::NotSynced;
  }

  WriteResult writeNew(const std::function<void(FileWriter&)>& content, const std::string& target) {
    if (!createBeside(target)) return WriteResult::CannotCreate;
    return putNewBytes(content, target, nullptr, WriteResult::NotMade);
  }

  // The rename that replaces the regular file `path`, open as `target`,
  // where a temporary can be all that the file is; nullopt where it cannot,
  // and the file is written in place.
  std::optional<WriteResult> replace(const std::function<void(FileWriter&)>& content,
                                     OpenFile& target, const std::string& path) {
    if (!createBeside(path) || !files_.copyOwnership(target.handle(), newBytes_.handle()) ||
        !files_.copyAttributes(target.handle(), newBytes_.handle())) {
      newBytes_.discard();
      return std::nullopt;
    }
    // Kept open for the modes, which are given again after the content.
    return putNewBytes(content, path, &target, WriteResult::WriteFailed);
  }

  // The file just made through a link, where its own name is not known:
  // written where it is, and emptied again if that fails.
  WriteResult writeMade(const std::function<void(FileWriter&)>& content, OpenFile& target) {
    writer_.attach(target.handle());
    content(writer_);
    bool ok = writer_.flush() && files_.truncate(target.handle(), writer_.written()) &&
              files_.sync(target.handle());
    if (!ok) files_.truncate(target.handle(), 0);
    ok = target.close() && ok;
    return ok ? WriteResult::Written : WriteResult::NotMade;
  }

  // A device or a FIFO only takes the bytes.
  WriteResult writeDirectly(const std::function<void(FileWriter&)>& content, OpenFile& target) {
    writer_.attach(target.handle());
    content(writer_);
    bool ok = writer_.flush();
    ok = target.close() && ok;
    return ok ? WriteResult::Passed : WriteResult::NotTaken;
  }

  // The file is written from its start and cut to the new length, once its
  // earlier bytes are in a backup on the disk; they are written back if the
  // new ones do not all go in, and the backup goes once the file is synced.
  WriteResult writeInPlace(const std::function<void(FileWriter&)>& content, OpenFile& target,
                           const FileInfo& info) {
    FileLock lock(files_, target.handle());
    if (lock.result() == LockResult::Busy) return WriteResult::Busy;
    // Two exports at once would mix their bytes.
    if (lock.result() == LockResult::NoLocks) return WriteResult::NoLocks;
    if (!makeBackup(info)) return WriteResult::NoBackup;
    WriteResult failed = WriteResult::WriteFailed;
    bool ok = false;
    try {
      writer_.attach(target.handle());
      content(writer_);
      ok = writer_.flush() && files_.truncate(target.handle(), writer_.written()) &&
           files_.sync(target.handle());
    } catch (const std::bad_alloc&) {
      failed = WriteResult::NoMemory;
    }
    if (!ok && !writeEarlierBytesBack(target)) return cut();
    // After the file's bytes are on the disk, an error at closing it leaves
    // them in doubt.
    if (!target.close()) return cut();
    files_.remove(backupName_);
    files_.syncFolder(backupName_);
    return ok ? WriteResult::Written : failed;
  }

  // The places for a backup: beside the file, else beside the data file the
  // records came from, else in the current folder, else in the home folder.
  std::vector<std::string> backupPlaces() const {
    std::vector<std::string> places = {name_};
    const size_t folder = folderLength(name_);
    const std::string base = name_.substr(folder);
    const size_t dataFolder = folderLength(dataFile_);
    if (dataFolder > 0 && dataFile_.compare(0, dataFolder, name_, 0, folder) != 0) {
      places.push_back(dataFile_.substr(0, dataFolder) + base);
    }
    if (folder > 0) places.push_back(base);
    std::string home = files_.homeFolder();
    if (!home.empty()) places.push_back(home + "/" + base);
    return places;
  }

  // A backup of an earlier export cut short, beside the file `name`.
  void findLeftOver(const std::string& name) {
    if (!notes_.leftOver.empty()) return;
    std::optional<FileInfo> found = files_.statName(backupName(name, 0));
    if (found && found->kind == FileKind::Regular) notes_.leftOver = backupName(name, 0);
  }

  // The earlier bytes of the file open as the target, read through a new
  // handle of the same name, in a file of their own under its own name in
  // the first place that takes it whole, synced with its folder.
  bool makeBackup(const FileInfo& info) {
    block_.reset(new unsigned char[kBlock]);
    OpenFile reader(files_, files_.openToRead(name_));
    if (reader.handle() == kNoFile) return false;
    std::optional<FileInfo> read = files_.stat(reader.handle());
    if (!read || !sameFile(*read, info)) return false;
    for (const std::string& place : backupPlaces()) {
      for (int number = 0; number < kMostBackups; ++number) {
        std::string name = backupName(place, number);
        OpenError error = backup_.create(name, true);
        if (error == OpenError::Exists) continue;
        if (error != OpenError::None) break;
        earlierSize_ = 0;
        if (files_.rewind(reader.handle()) &&
            copyBytes(reader.handle(),
                      [&](std::string_view bytes) {
                        return writeAll(files_, backup_.handle(), bytes, &earlierSize_);
                      }) &&
            files_.sync(backup_.handle()) && backup_.keep()) {
          backupName_.swap(name);
          return true;
        }
        backup_.discard();
        break;
      }
    }
    return false;
  }

  // Reads `from` to its end, block after block, into `to`; false when a
  // read fails or `to` refuses a block.
  template <class To>
  bool copyBytes(FileHandle from, To to) {
    for (long n; (n = files_.read(from, block_.get(), kBlock)) != 0;) {
      if (n < 0 || !to(blockBytes(n))) return false;
    }
    return true;
  }

  // The earlier bytes from the backup over the file, cut to their length.
  bool writeEarlierBytesBack(OpenFile& target) {
    OpenFile reader(files_, files_.openToRead(backupName_));
    if (reader.handle() == kNoFile || !files_.rewind(target.handle())) return false;
    bool ok = copyBytes(reader.handle(), [&](std::string_view bytes) {
      return writeAll(files_, target.handle(), bytes, nullptr);
    });
    return ok && files_.truncate(target.handle(), earlierSize_) && files_.sync(target.handle());
  }

  std::string_view blockBytes(long n) const {
    return std::string_view(reinterpret_cast<const char*>(block_.get()), static_cast<size_t>(n));
  }

  // The file may be cut: its earlier bytes stay in the backup.
  WriteResult cut() {
    notes_.kept = backupName_;
    return WriteResult::Cut;
  }

  // Removes the file made through a link that led nowhere, if the name
  // still leads to that file, empty as it was made.
  void removeMade(const std::string& path, const FileInfo& made) {
    std::optional<FileInfo> there = files_.statName(path);
    if (there && there->kind == FileKind::Regular && sameFile(*there, made) && there->size == 0) {
      files_.remove(path);
      files_.syncFolder(path);
    }
  }

  FileSystem& files_;
  const std::string& name_;
  const std::string& dataFile_;
  FileWriter writer_;
  WriteNotes& notes_;
  Temporary newBytes_;
  Temporary backup_;
  std::string backupName_;  // once the backup is kept
  uint64_t earlierSize_ = 0;
  std::unique_ptr<unsigned char[]> block_;
};

}  // namespace

WriteResult writeExportFile(FileSystem& files, const std::string& name, FileMode mode,
                            const std::function<void(FileWriter&)>& content, WriteNotes* notes,
                            const std::string& dataFile) {
  if (name.empty() || name.find('\0') != std::string::npos) return WriteResult::CannotCreate;
  WriteNotes ignored;
  try {
    Export job(files, name, mode, notes != nullptr ? *notes : ignored, dataFile);
    return job.run(content);
  } catch (const std::bad_alloc&) {
    return WriteResult::NoMemory;
  }
}

}  // namespace mis
