// Replacing an export file on Windows: a temporary file beside the target,
// flushed to disk, then put in the target's place (ReplaceFileW, which keeps
// the old file's attributes and security; MoveFileExW for a new file). A text
// export is written in the runtime's text mode, so each "\n" becomes CR LF;
// a data file in binary mode.
#include "records/export_file.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <optional>

#include "records/file_name_windows.h"

namespace mis {

long FileWriter::writeSome(std::string_view bytes) {
  return _write(fd_, bytes.data(), static_cast<unsigned>(std::min<size_t>(bytes.size(), INT_MAX)));
}

namespace {

int translation(FileMode mode) { return mode == FileMode::Text ? _O_TEXT : _O_BINARY; }

// What a name stands for now. A file on disk comes with its final path, so
// that a link is followed and stays a link.
struct Existing {
  enum Kind { Nothing, File, ReadOnlyFile, Folder, Device } kind = Nothing;
  std::wstring finalPath;
};

Existing inspect(const std::wstring& name) {
  Existing found;
  HANDLE file = CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return found;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(file) != FILE_TYPE_DISK) {
    found.kind = Existing::Device;
  } else if (GetFileInformationByHandle(file, &info) &&
             (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    found.kind = Existing::Folder;
  } else {
    found.kind =
        (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? Existing::ReadOnlyFile : Existing::File;
    wchar_t path[MAX_PATH * 4];
    DWORD n = GetFinalPathNameByHandleW(file, path, MAX_PATH * 4, FILE_NAME_NORMALIZED);
    if (n > 0 && n < MAX_PATH * 4) found.finalPath.assign(path, n);
  }
  CloseHandle(file);
  return found;
}

WriteResult writeDirectly(const std::wstring& name, FileMode mode,
                          const std::function<void(FileWriter&)>& content) {
  int fd = _wopen(name.c_str(), _O_WRONLY | _O_TRUNC | _O_NOINHERIT | translation(mode));
  if (fd < 0) return WriteResult::CannotCreate;
  FileWriter writer(fd);
  content(writer);
  bool ok = writer.flush();
  ok = _close(fd) == 0 && ok;
  return ok ? WriteResult::Written : WriteResult::WriteFailed;
}

// A new file named after `target`, a dot and six characters; -1 when none
// can be made there.
int createTemporary(const std::wstring& target, FileMode mode, std::wstring& temporary) {
  static const wchar_t kChars[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
  unsigned long long state = GetTickCount64() * 1000003u ^ GetCurrentProcessId();
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = target + L".";
    for (int i = 0; i < 6; ++i) {
      state = state * 6364136223846793005ull + 1442695040888963407ull;
      temporary.push_back(kChars[(state >> 33) % 36]);
    }
    int fd =
        _wopen(temporary.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_NOINHERIT | translation(mode),
               _S_IREAD | _S_IWRITE);
    if (fd >= 0) return fd;
    if (errno != EEXIST) return -1;
  }
  return -1;
}

}  // namespace

WriteResult writeExportFile(const std::string& name, FileMode mode,
                            const std::function<void(FileWriter&)>& content) {
  if (name.empty() || name.find('\0') != std::string::npos) return WriteResult::CannotCreate;
  std::optional<std::wstring> wide = typedFileName(name);
  if (!wide) return WriteResult::CannotCreate;
  Existing existing = inspect(*wide);
  switch (existing.kind) {
    case Existing::Folder:
    case Existing::ReadOnlyFile:
      return WriteResult::CannotCreate;
    case Existing::Device:
      return writeDirectly(*wide, mode, content);
    case Existing::Nothing:
    case Existing::File:
      break;
  }

  const std::wstring& target = existing.finalPath.empty() ? *wide : existing.finalPath;
  std::wstring temporary;
  int fd = createTemporary(target, mode, temporary);
  if (fd < 0) return WriteResult::CannotCreate;

  FileWriter writer(fd);
  content(writer);
  bool ok = writer.flush();
  ok = _commit(fd) == 0 && ok;
  ok = _close(fd) == 0 && ok;
  if (ok && existing.kind == Existing::File) {
    ok = ReplaceFileW(target.c_str(), temporary.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                      nullptr, nullptr) != 0;
  } else if (ok) {
    ok = MoveFileExW(temporary.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  }
  if (!ok) {
    _wunlink(temporary.c_str());
    return WriteResult::WriteFailed;
  }
  return WriteResult::Written;
}

}  // namespace mis
