#include "records/export_file.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>

namespace mis {

namespace {

constexpr size_t kBlock = 1 << 16;

// Where no temporary can be made beside a file written in place, its earlier
// bytes are kept in memory up to this size: more than an export of two
// million records, and still a small part of a machine's memory. A larger
// file there is refused unchanged.
constexpr uint64_t kCopyInMemory = uint64_t{64} << 20;

bool writeAll(FileSystem& files, FileHandle file, std::string_view bytes) {
  while (!bytes.empty()) {
    long n = files.write(file, bytes);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

FileWriter::FileWriter(FileSystem& files, FileMode mode) : files_(files), block_(new char[kBlock]) {
  if (mode == FileMode::Text && files.textLineEnd() != "\n") lineEnd_ = files.textLineEnd();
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
  ok_ = ok_ && writeAll(files_, file_, std::string_view(block_.get(), used_));
  if (ok_) written_ += used_;
  used_ = 0;
  return ok_;
}

namespace {

// One export: its writer, the target opened when it exists, the temporary
// while it lives, and the reader of a file's earlier bytes. Whatever way the
// export ends, memory running out included, nothing of it stays open and no
// temporary is left, unless it holds the only copy of a file's earlier
// bytes.
class Export {
 public:
  Export(FileSystem& files, const std::string& name, FileMode mode, std::string* keptCopy)
      : files_(files), name_(name), writer_(files, mode), keptCopy_(keptCopy) {}
  ~Export() {
    if (reader_ != kNoFile) files_.close(reader_);
    if (target_ != kNoFile) files_.close(target_);
    if (temporary_ != kNoFile) files_.discard(temporary_);
  }
  Export(const Export&) = delete;
  Export& operator=(const Export&) = delete;

  WriteResult run(const std::function<void(FileWriter&)>& content) {
    std::optional<FileInfo> named = files_.statName(name_);
    if (named) {
      Opened target = files_.openToWrite(name_);
      if (target.handle == kNoFile) return WriteResult::CannotCreate;
      target_ = target.handle;
      std::optional<FileInfo> info = files_.stat(target_);
      if (!info) return WriteResult::CannotCreate;
      if (info->kind != FileKind::Regular) return writeDirectly(content);
      // A link stays a link, other names keep seeing the file, and what a
      // new file would not have stays: only the file's one plain name is
      // replaced.
      if (named->kind != FileKind::Regular || !sameFile(*named, *info) || info->links != 1 ||
          info->attributes) {
        return writeInPlace(content, *info);
      }
      temporary_ = createTemporary(false);
      // Where no temporary can stand in for the file, the file itself is written.
      if (temporary_ == kNoFile || !files_.copyOwnership(target_, temporary_)) {
        if (temporary_ != kNoFile) files_.discard(temporary_);
        temporary_ = kNoFile;
        return writeInPlace(content, *info);
      }
      files_.close(target_);
      target_ = kNoFile;
    } else {
      temporary_ = createTemporary(false);
      if (temporary_ == kNoFile) return WriteResult::CannotCreate;
    }

    writer_.attach(temporary_);
    content(writer_);
    if (!writer_.flush() || !files_.sync(temporary_)) return WriteResult::WriteFailed;
    FileHandle done = temporary_;
    temporary_ = kNoFile;
    return files_.commit(done, name_) ? WriteResult::Written : WriteResult::WriteFailed;
  }

 private:
  // A temporary beside the target, named after it and this process
  // ("report.txt.4711.tmp"), or "mis.4711.tmp" in its folder where that name
  // would be too long; where a file has that name already, which is never
  // touched, a number follows ("report.txt.4711-2.tmp").
  FileHandle createTemporary(bool ownerOnly) {
    const std::string id = "." + std::to_string(files_.processId());
    const std::string folder = name_.substr(0, files_.folderLength(name_));
    bool shortName = false;
    for (int attempt = 1; attempt <= 10; ++attempt) {
      std::string name = (shortName ? folder + "mis" : name_) + id +
                         (attempt > 1 ? "-" + std::to_string(attempt) : "") + ".tmp";
      Opened made = files_.createTemporary(name, ownerOnly);
      if (made.error == OpenError::NameTooLong && !shortName) {
        shortName = true;
        attempt = 0;
      } else if (made.error != OpenError::Exists) {
        // Nothing may throw between its making and its owner's taking it.
        if (made.handle != kNoFile) temporaryName_.swap(name);
        return made.handle;
      }
    }
    return kNoFile;
  }

  // A device or a FIFO only takes the bytes.
  WriteResult writeDirectly(const std::function<void(FileWriter&)>& content) {
    writer_.attach(target_);
    content(writer_);
    bool ok = writer_.flush();
    ok = files_.close(target_) && ok;
    target_ = kNoFile;
    return ok ? WriteResult::Written : WriteResult::WriteFailed;
  }

  // The file is written from its start and cut to the new length, with its
  // earlier bytes kept beside it (or in memory) until the new ones are on
  // the disk, and written back if they are not.
  WriteResult writeInPlace(const std::function<void(FileWriter&)>& content, const FileInfo& info) {
    if (!files_.lock(target_)) return WriteResult::CannotCreate;
    if (!copyEarlierBytes(info)) return WriteResult::CannotCreate;
    WriteResult failed = WriteResult::WriteFailed;
    bool ok = false;
    try {
      writer_.attach(target_);
      content(writer_);
      ok = writer_.flush() && files_.truncate(target_, writer_.written()) && files_.sync(target_);
    } catch (const std::bad_alloc&) {
      failed = WriteResult::NoMemory;
    }
    if (!ok && !writeEarlierBytesBack()) return cut();
    // After the file's bytes are on the disk, an error at closing it leaves
    // them in doubt.
    bool closed = files_.close(target_);
    target_ = kNoFile;
    if (!closed) return cut();
    return ok ? WriteResult::Written : failed;
  }

  // The earlier bytes of the file open as target_, read through a new
  // handle of the same name: into a temporary when one can be made and
  // holds them, else into memory.
  bool copyEarlierBytes(const FileInfo& info) {
    block_.reset(new unsigned char[kBlock]);
    reader_ = files_.openToRead(name_);
    if (reader_ == kNoFile) return false;
    std::optional<FileInfo> read = files_.stat(reader_);
    bool ok = read && sameFile(*read, info);
    if (ok) {
      temporary_ = createTemporary(true);
      if (temporary_ != kNoFile && !copyBytes(reader_, [&](std::string_view bytes) {
            earlierSize_ += bytes.size();
            return writeAll(files_, temporary_, bytes);
          })) {
        files_.discard(temporary_);
        temporary_ = kNoFile;
        earlierSize_ = 0;
        ok = files_.rewind(reader_);
      }
    }
    if (ok && temporary_ == kNoFile) {
      ok = copyBytes(reader_, [&](std::string_view bytes) {
        if (inMemory_.size() + bytes.size() > kCopyInMemory) return false;
        inMemory_.append(bytes);
        return true;
      });
      earlierSize_ = inMemory_.size();
    }
    files_.close(reader_);
    reader_ = kNoFile;
    return ok;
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

  bool writeEarlierBytesBack() {
    if (!files_.rewind(target_)) return false;
    bool ok = temporary_ == kNoFile
                  ? writeAll(files_, target_, inMemory_)
                  : files_.rewind(temporary_) && copyBytes(temporary_, [&](std::string_view bytes) {
                      return writeAll(files_, target_, bytes);
                    });
    return ok && files_.truncate(target_, earlierSize_) && files_.sync(target_);
  }

  std::string_view blockBytes(long n) const {
    return std::string_view(reinterpret_cast<const char*>(block_.get()), static_cast<size_t>(n));
  }

  // The file may be cut: its earlier bytes stay in a file of their own, the
  // temporary that holds them, or one made now from memory.
  WriteResult cut() {
    bool kept = false;
    try {
      if (temporary_ == kNoFile) {
        temporary_ = createTemporary(true);
        if (temporary_ != kNoFile && !writeAll(files_, temporary_, inMemory_)) {
          files_.discard(temporary_);
          temporary_ = kNoFile;
        }
      }
      if (temporary_ != kNoFile) {
        files_.sync(temporary_);
        kept = files_.keep(temporary_);
        temporary_ = kNoFile;
      }
      if (keptCopy_ != nullptr) *keptCopy_ = kept ? temporaryName_ : std::string();
    } catch (const std::bad_alloc&) {
      // Nothing more can be done: the file may be cut all the same.
    }
    return WriteResult::Cut;
  }

  FileSystem& files_;
  const std::string& name_;
  FileWriter writer_;
  std::string* keptCopy_;
  FileHandle target_ = kNoFile;
  FileHandle reader_ = kNoFile;  // while the earlier bytes are copied
  FileHandle temporary_ = kNoFile;
  std::string temporaryName_;  // the name the temporary has or will have
  // The target's earlier bytes, where they are not in the temporary, and
  // the block they pass through.
  std::string inMemory_;
  uint64_t earlierSize_ = 0;
  std::unique_ptr<unsigned char[]> block_;
};

}  // namespace

WriteResult writeExportFile(FileSystem& files, const std::string& name, FileMode mode,
                            const std::function<void(FileWriter&)>& content,
                            std::string* keptCopy) {
  if (name.empty() || name.find('\0') != std::string::npos) return WriteResult::CannotCreate;
  try {
    Export job(files, name, mode, keptCopy);
    return job.run(content);
  } catch (const std::bad_alloc&) {
    return WriteResult::NoMemory;
  }
}

}  // namespace mis
