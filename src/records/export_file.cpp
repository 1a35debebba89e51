#include "records/export_file.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>

namespace mis {

namespace {
constexpr size_t kBlock = 1 << 16;
}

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
  std::string_view rest(block_.get(), used_);
  while (ok_ && !rest.empty()) {
    long n = files_.write(file_, rest);
    if (n <= 0) {
      ok_ = false;
      break;
    }
    rest.remove_prefix(static_cast<size_t>(n));
    written_ += static_cast<uint64_t>(n);
  }
  used_ = 0;
  return ok_;
}

namespace {

// One export: its writer, the target opened when it exists, and the
// temporary while it lives. Whatever way the export ends, nothing of it stays
// open and no temporary is left.
class Export {
 public:
  Export(FileSystem& files, const std::string& name, FileMode mode)
      : files_(files), name_(name), writer_(files, mode) {}
  ~Export() {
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
      if (info->kind != FileKind::Regular) return writeInPlace(content, false);
      // A link stays a link and other names keep seeing the file: only the
      // file's one name is replaced.
      if (named->kind != FileKind::Regular || !sameFile(*named, *info) || info->links != 1) {
        return writeInPlace(content, true);
      }
    }

    temporary_ = createTemporary(false);
    if (target_ != kNoFile) {
      // Where no temporary can stand in for the file, the file itself is written.
      if (temporary_ == kNoFile || !files_.copyOwnership(target_, temporary_)) {
        if (temporary_ != kNoFile) files_.discard(temporary_);
        temporary_ = kNoFile;
        return writeInPlace(content, true);
      }
      files_.close(target_);
      target_ = kNoFile;
    } else if (temporary_ == kNoFile) {
      return WriteResult::CannotCreate;
    }

    writer_.attach(temporary_);
    content(writer_);
    bool ok = writer_.flush() && files_.sync(temporary_);
    if (!ok) return WriteResult::WriteFailed;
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
      std::string suffix = id + (attempt > 1 ? "-" + std::to_string(attempt) : "") + ".tmp";
      Opened made =
          files_.createTemporary((shortName ? folder + "mis" : name_) + suffix, ownerOnly);
      if (made.error == OpenError::NameTooLong && !shortName) {
        shortName = true;
        attempt = 0;
      } else if (made.error != OpenError::Exists) {
        return made.handle;
      }
    }
    return kNoFile;
  }

  // A file is written from its start and cut to the new length; a device or
  // a FIFO only takes the bytes.
  WriteResult writeInPlace(const std::function<void(FileWriter&)>& content, bool regular) {
    writer_.attach(target_);
    content(writer_);
    bool ok = writer_.flush();
    if (regular) {
      ok = ok && files_.truncate(target_, writer_.written());
      ok = files_.sync(target_) && ok;
    }
    ok = files_.close(target_) && ok;
    target_ = kNoFile;
    return ok ? WriteResult::Written : WriteResult::WriteFailed;
  }

  FileSystem& files_;
  const std::string& name_;
  FileWriter writer_;
  FileHandle target_ = kNoFile;
  FileHandle temporary_ = kNoFile;
};

}  // namespace

WriteResult writeExportFile(FileSystem& files, const std::string& name, FileMode mode,
                            const std::function<void(FileWriter&)>& content) {
  if (name.empty() || name.find('\0') != std::string::npos) return WriteResult::CannotCreate;
  try {
    Export job(files, name, mode);
    return job.run(content);
  } catch (const std::bad_alloc&) {
    return WriteResult::NoMemory;
  }
}

}  // namespace mis
