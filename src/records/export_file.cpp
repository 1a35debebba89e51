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

// Temporaries are named after their target and the process that writes them
// ("report.txt.4711.tmp"), or "mis-4711.tmp" where that name would be too
// long.
constexpr std::string_view kTemporaryEnd = ".tmp";
constexpr std::string_view kShortTemporary = "mis-";

// The process id in the name of a temporary of `base`; nullopt when `entry`
// is no such name.
std::optional<long> temporaryOwner(std::string_view entry, std::string_view base) {
  if (entry.size() > base.size() && entry.substr(0, base.size()) == base &&
      entry[base.size()] == '.') {
    entry.remove_prefix(base.size() + 1);
  } else if (entry.substr(0, kShortTemporary.size()) == kShortTemporary) {
    entry.remove_prefix(kShortTemporary.size());
  } else {
    return std::nullopt;
  }
  if (entry.size() <= kTemporaryEnd.size() ||
      entry.substr(entry.size() - kTemporaryEnd.size()) != kTemporaryEnd) {
    return std::nullopt;
  }
  entry.remove_suffix(kTemporaryEnd.size());
  if (entry.size() > 9) return std::nullopt;
  long id = 0;
  for (char c : entry) {
    if (c < '0' || c > '9') return std::nullopt;
    id = id * 10 + (c - '0');
  }
  return id;
}

// One export: its writer, the target opened when it exists, and the
// temporary while it lives. Whatever way the export ends, nothing of it stays
// open and no temporary is left.
class Export {
 public:
  Export(FileSystem& files, const std::string& name, FileMode mode)
      : files_(files), name_(name), writer_(files, mode) {}
  ~Export() {
    if (target_ != kNoFile) files_.close(target_);
    if (temporary_ != kNoFile) files_.close(temporary_);
    if (!temporaryName_.empty()) files_.remove(temporaryName_);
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
        removeStaleTemporaries();
        return writeInPlace(content, true);
      }
    }

    removeStaleTemporaries();
    std::string id = std::to_string(files_.processId());
    std::string longName = name_ + "." + id + std::string(kTemporaryEnd);
    std::string shortName =
        folder() + std::string(kShortTemporary) + id + std::string(kTemporaryEnd);
    Opened made = files_.createTemporary(longName);
    if (made.error == OpenError::NameTooLong) {
      made = files_.createTemporary(shortName);
      longName.swap(shortName);
    }
    if (made.handle != kNoFile) {
      temporary_ = made.handle;
      temporaryName_.swap(longName);
    }
    if (target_ != kNoFile) {
      // Where no temporary can stand in for the file, the file itself is written.
      if (temporary_ == kNoFile || !files_.copyOwnership(target_, temporary_)) {
        dropTemporary();
        return writeInPlace(content, true);
      }
      files_.close(target_);
      target_ = kNoFile;
    } else if (temporary_ == kNoFile) {
      return WriteResult::CannotCreate;
    }

    writer_.attach(temporary_);
    content(writer_);
    bool ok = writer_.flush();
    ok = files_.sync(temporary_) && ok;
    ok = files_.close(temporary_) && ok;
    temporary_ = kNoFile;
    if (!ok || !files_.rename(temporaryName_, name_)) return WriteResult::WriteFailed;
    temporaryName_.clear();
    return WriteResult::Written;
  }

 private:
  std::string folder() const { return name_.substr(0, files_.folderLength(name_)); }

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

  void dropTemporary() {
    if (temporary_ != kNoFile) files_.close(temporary_);
    temporary_ = kNoFile;
    if (!temporaryName_.empty()) files_.remove(temporaryName_);
    temporaryName_.clear();
  }

  // Temporaries of this name left by processes that no longer run (killed
  // before they could remove them). This process has none at this point.
  void removeStaleTemporaries() {
    std::string folder = this->folder();
    std::string_view base = std::string_view(name_).substr(folder.size());
    long self = files_.processId();
    for (const std::string& entry : files_.list(folder)) {
      std::optional<long> owner = temporaryOwner(entry, base);
      if (entry != base && owner && (*owner == self || !files_.processExists(*owner))) {
        files_.remove(folder + entry);
      }
    }
  }

  FileSystem& files_;
  const std::string& name_;
  FileWriter writer_;
  FileHandle target_ = kNoFile;
  FileHandle temporary_ = kNoFile;
  std::string temporaryName_;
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
