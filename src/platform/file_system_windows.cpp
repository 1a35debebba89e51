// The file system of Windows: handles of the wide file functions, names typed
// in the console's code page, and ReplaceFileW to put a temporary in a file's
// place (keeping its attributes and security). A temporary has its name from
// the start.
#include "platform/file_system.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <new>
#include <optional>

#include "platform/file_name_windows.h"

namespace mis {

namespace {

// A name as UTF-16 (see typedFileName); nullopt when it is no text, or when
// memory is short: no file function may throw.
std::optional<std::wstring> wide(const std::string& name) try {
  return typedFileName(name);
} catch (const std::bad_alloc&) {
  return std::nullopt;
}

HANDLE handleOf(FileHandle file) { return reinterpret_cast<HANDLE>(file); }
FileHandle fileOf(HANDLE handle) { return reinterpret_cast<FileHandle>(handle); }

OpenError openError(DWORD error, size_t nameLength) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return OpenError::Missing;
    case ERROR_PATH_NOT_FOUND:
      // A whole name past MAX_PATH is reported as a missing folder.
      return nameLength >= MAX_PATH ? OpenError::NameTooLong : OpenError::Missing;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return OpenError::Exists;
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_INVALID_NAME:
      return OpenError::NameTooLong;
    default:
      return OpenError::Refused;
  }
}

std::optional<FileInfo> infoOf(HANDLE handle) {
  FileInfo info;
  switch (GetFileType(handle)) {
    case FILE_TYPE_CHAR:
      info.kind = FileKind::Device;
      return info;
    case FILE_TYPE_PIPE:
      info.kind = FileKind::Pipe;
      return info;
    case FILE_TYPE_DISK:
      break;
    default:
      return info;
  }
  BY_HANDLE_FILE_INFORMATION data;
  if (!GetFileInformationByHandle(handle, &data)) return std::nullopt;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    info.kind = FileKind::Link;
  } else if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    info.kind = FileKind::Folder;
  } else {
    info.kind = FileKind::Regular;
  }
  info.size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  info.links = data.nNumberOfLinks;
  info.device = data.dwVolumeSerialNumber;
  info.number = (static_cast<uint64_t>(data.nFileIndexHigh) << 32) | data.nFileIndexLow;
  return info;
}

class WindowsFileSystem : public FileSystem {
 public:
  FileHandle openToRead(const std::string& name) override {
    std::optional<std::wstring> path = wide(name);
    if (!path) return kNoFile;
    return fileOf(CreateFileW(path->c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  }

  Opened openToWrite(const std::string& name) override {
    std::optional<std::wstring> path = wide(name);
    if (!path) return {kNoFile, OpenError::Refused};
    // A read-only file is refused, as it is for anyone on Windows (where
    // Wine runs as root, only the attribute says so).
    DWORD attributes = GetFileAttributesW(path->c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
        !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      return {kNoFile, OpenError::Refused};
    }
    // Others may read it meanwhile; a file another program writes and a
    // folder are refused here. Its attributes are read to be kept.
    HANDLE file = CreateFileW(path->c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES, FILE_SHARE_READ,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {kNoFile, openError(GetLastError(), path->size())};
    return {fileOf(file), OpenError::None};
  }

  Opened createTemporary(const std::string& name, bool) override {
    std::optional<std::wstring> path = wide(name);
    if (!path) return {kNoFile, OpenError::Refused};
    if (path->size() >= 32768) return {kNoFile, OpenError::NameTooLong};
    // Shared for deletion, so that an exit hook can remove it open.
    HANDLE file = CreateFileW(path->c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {kNoFile, openError(GetLastError(), path->size())};
    return {fileOf(file), OpenError::None, false, true};
  }

  // Every temporary has its name already.
  bool giveName(FileHandle, const std::string&) override { return false; }

  bool rename(const std::string& from, const std::string& to) override {
    std::optional<std::wstring> source = wide(from), target = wide(to);
    return source && target && replace(source->c_str(), *target);
  }

  long read(FileHandle file, unsigned char* buffer, size_t size) override {
    DWORD n = 0;
    DWORD want = static_cast<DWORD>(std::min<size_t>(size, 1u << 30));
    if (!ReadFile(handleOf(file), buffer, want, &n, nullptr)) {
      return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
    }
    return static_cast<long>(n);
  }

  long write(FileHandle file, std::string_view bytes) override {
    DWORD n = 0;
    DWORD want = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 30));
    if (!WriteFile(handleOf(file), bytes.data(), want, &n, nullptr)) return -1;
    return static_cast<long>(n);
  }

  bool truncate(FileHandle file, uint64_t size) override {
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(size);
    return SetFilePointerEx(handleOf(file), at, nullptr, FILE_BEGIN) &&
           SetEndOfFile(handleOf(file));
  }

  bool rewind(FileHandle file) override {
    LARGE_INTEGER start{};
    return SetFilePointerEx(handleOf(file), start, nullptr, FILE_BEGIN) != 0;
  }

  // One byte far beyond the end of any file is locked, so that readers and
  // the file's own bytes are not locked out.
  LockResult tryLock(FileHandle file) override {
    OVERLAPPED at{};
    at.OffsetHigh = 0x40000000;
    if (LockFileEx(handleOf(file), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                   &at)) {
      return LockResult::Locked;
    }
    return GetLastError() == ERROR_LOCK_VIOLATION ? LockResult::Busy : LockResult::NoLocks;
  }

  void unlock(FileHandle file) override {
    OVERLAPPED at{};
    at.OffsetHigh = 0x40000000;
    UnlockFileEx(handleOf(file), 0, 1, 0, &at);
  }

  void pause(unsigned milliseconds) override { Sleep(milliseconds); }

  bool sync(FileHandle file) override { return FlushFileBuffers(handleOf(file)) != 0; }

  bool close(FileHandle file) override { return CloseHandle(handleOf(file)) != 0; }

  bool remove(const std::string& name) override {
    std::optional<std::wstring> path = wide(name);
    return path && DeleteFileW(path->c_str()) != 0;
  }

  // A folder cannot be synced here: the moves are made with
  // MOVEFILE_WRITE_THROUGH, and ReplaceFileW's journal keeps the names.
  bool syncFolder(const std::string&) override { return true; }

  // Links are written through, in place.
  std::optional<std::string> pathOf(FileHandle) override { return std::nullopt; }

  // The security goes with ReplaceFileW.
  bool copyAttributes(FileHandle, FileHandle) override { return true; }

  std::string homeFolder() override { return ""; }

  // A replaced file keeps its security and attributes (ReplaceFileW and
  // copyOwnership): `attributes` stays false.
  std::optional<FileInfo> stat(FileHandle file) override { return infoOf(handleOf(file)); }

  std::optional<FileInfo> statName(const std::string& name) override {
    std::optional<std::wstring> path = wide(name);
    if (!path) return std::nullopt;
    // Attributes only: no sharing mode of another program stands in the way.
    HANDLE file = CreateFileW(
        path->c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      if (openError(GetLastError(), path->size()) == OpenError::Missing) return std::nullopt;
      // Something that cannot be looked at, or a name too long: opening it
      // decides.
      return FileInfo{};
    }
    std::optional<FileInfo> info = infoOf(file);
    CloseHandle(file);
    return info ? info : FileInfo{};
  }

  // ReplaceFileW gives the new file the old one's security; the attributes
  // (hidden, system, archive) are set here, as not every ReplaceFileW does.
  bool copyOwnership(FileHandle target, FileHandle temporary) override {
    FILE_BASIC_INFO old;
    if (!GetFileInformationByHandleEx(handleOf(target), FileBasicInfo, &old, sizeof old)) {
      return false;
    }
    FILE_BASIC_INFO kept{};  // times left as they are
    kept.FileAttributes =
        old.FileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                              FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    if (kept.FileAttributes == 0) kept.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    return SetFileInformationByHandle(handleOf(temporary), FileBasicInfo, &kept, sizeof kept) != 0;
  }

 private:
  // Puts the file `from` in the place of `to`: ReplaceFileW where a file is
  // there (it keeps that file's security), else a move. Both get full
  // paths: not every ReplaceFileW finds the folder of a bare name.
  static bool replace(const wchar_t* from, const std::wstring& to) {
    std::optional<std::wstring> source = fullPath(from), target = fullPath(to.c_str());
    if (!source || !target) return false;
    if (GetFileAttributesW(target->c_str()) == INVALID_FILE_ATTRIBUTES) {
      return MoveFileExW(source->c_str(), target->c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    }
    if (ReplaceFileW(target->c_str(), source->c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                     nullptr, nullptr)) {
      return true;
    }
    // The file replaced is gone and the new one still has its own name: a
    // move must put it in place, or neither would be left.
    return GetLastError() == ERROR_UNABLE_TO_MOVE_REPLACEMENT &&
           MoveFileExW(source->c_str(), target->c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  }

  // nullopt when memory is short: no file function may throw.
  static std::optional<std::wstring> fullPath(const wchar_t* name) try {
    DWORD size = GetFullPathNameW(name, 0, nullptr, nullptr);
    if (size == 0) return std::nullopt;
    std::wstring path(size, L'\0');
    size = GetFullPathNameW(name, size, path.data(), nullptr);
    if (size == 0 || size >= path.size()) return std::nullopt;
    path.resize(size);
    return path;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
};

}  // namespace

size_t folderLength(std::string_view name) {
  size_t end = name.find_last_of("/\\:");
  return end == std::string_view::npos ? 0 : end + 1;
}

long processId() { return static_cast<long>(GetCurrentProcessId()); }

FileSystem& systemFileSystem() {
  static WindowsFileSystem files;
  return files;
}

}  // namespace mis
