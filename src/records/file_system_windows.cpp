// The file system of Windows: handles of the wide file functions, names typed
// in the console's code page, ReplaceFileW to put a temporary in a file's
// place (keeping its attributes and security), and a console control handler
// that removes the live temporary when Ctrl+C or a closed window ends the
// program.
#include "records/file_system.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <new>

#include "records/file_name_windows.h"

namespace mis {

namespace {

// Read by the control handler, which runs in a thread of its own.
wchar_t gTemporary[32768];
volatile LONG gLive = 0;

BOOL WINAPI onControl(DWORD) {
  if (InterlockedExchange(&gLive, 0) != 0) DeleteFileW(gTemporary);
  return FALSE;  // on to the default handler, which ends the program
}

void enlist(const std::wstring& name) {
  static bool installed = SetConsoleCtrlHandler(onControl, TRUE) != 0;
  (void)installed;
  std::copy(name.begin(), name.end(), gTemporary);
  gTemporary[name.size()] = L'\0';
  InterlockedExchange(&gLive, 1);
}

void delist(const std::wstring& name) {
  if (gLive != 0 && name == gTemporary) InterlockedExchange(&gLive, 0);
}

// A name as UTF-16 (see typedFileName); nullopt when it is no text, or when
// memory is short: no file function may throw.
std::optional<std::wstring> wide(const std::string& name) try {
  return typedFileName(name);
} catch (const std::bad_alloc&) {
  return std::nullopt;
}

std::optional<std::string> narrow(const wchar_t* name) {
  UINT codePage = fileNameCodePage();
  BOOL lossy = FALSE;
  BOOL* check = codePage == CP_UTF8 ? nullptr : &lossy;
  int n = WideCharToMultiByte(codePage, 0, name, -1, nullptr, 0, nullptr, check);
  if (n <= 0 || lossy) return std::nullopt;
  std::string text(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(codePage, 0, name, -1, text.data(), n, nullptr, nullptr);
  text.pop_back();
  return text;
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

  Opened createTemporary(const std::string& name) override {
    std::optional<std::wstring> path = wide(name);
    if (!path) return {kNoFile, OpenError::Refused};
    if (path->size() >= std::size(gTemporary)) return {kNoFile, OpenError::NameTooLong};
    // Shared for deletion, so that the control handler can remove it open.
    HANDLE file = CreateFileW(path->c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {kNoFile, openError(GetLastError(), path->size())};
    enlist(*path);
    return {fileOf(file), OpenError::None};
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

  bool sync(FileHandle file) override { return FlushFileBuffers(handleOf(file)) != 0; }

  bool close(FileHandle file) override { return CloseHandle(handleOf(file)) != 0; }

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

  bool rename(const std::string& temporary, const std::string& target) override {
    std::optional<std::wstring> from = wide(temporary), to = wide(target);
    if (!from || !to) return false;
    bool done;
    if (GetFileAttributesW(to->c_str()) == INVALID_FILE_ATTRIBUTES) {
      done = MoveFileExW(from->c_str(), to->c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    } else {
      done = ReplaceFileW(to->c_str(), from->c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                          nullptr, nullptr) != 0;
    }
    if (done) delist(*from);
    return done;
  }

  bool remove(const std::string& name) override {
    std::optional<std::wstring> path = wide(name);
    if (!path) return false;
    bool removed = DeleteFileW(path->c_str()) != 0;
    delist(*path);
    return removed;
  }

  size_t folderLength(std::string_view name) const override {
    size_t end = name.find_last_of("/\\:");
    return end == std::string_view::npos ? 0 : end + 1;
  }

  std::vector<std::string> list(const std::string& folder) override {
    std::vector<std::string> names;
    std::optional<std::wstring> pattern = wide(folder);
    if (!pattern) return names;
    pattern->append(L"*");
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(pattern->c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    try {
      do {
        std::optional<std::string> name = narrow(found.cFileName);
        if (name && *name != "." && *name != "..") names.push_back(std::move(*name));
      } while (FindNextFileW(search, &found));
    } catch (...) {
      FindClose(search);
      throw;
    }
    FindClose(search);
    return names;
  }

  long processId() override { return static_cast<long>(GetCurrentProcessId()); }

  bool processExists(long id) override {
    if (id <= 0) return false;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(id));
    if (process == nullptr) return GetLastError() != ERROR_INVALID_PARAMETER;
    DWORD code = 0;
    bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    CloseHandle(process);
    return running;
  }

  std::string_view textLineEnd() const override { return "\r\n"; }
};

}  // namespace

FileSystem& systemFileSystem() {
  static WindowsFileSystem files;
  return files;
}

}  // namespace mis
