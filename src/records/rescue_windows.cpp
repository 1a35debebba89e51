// The rescue on Windows: an exit hook (platform/exit_hooks.h) that the
// console control handler (a closed window, Ctrl-C, Ctrl-Break, log-off,
// shut-down) runs on a thread of its own while the dialog goes on, so every
// edit holds the exit hooks to keep it from seeing one half done. It runs
// after the terminal's mode is put back and before the temporaries go; then
// the system's own handler ends the program.
#include "records/rescue.h"

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/exit_hooks.h"
#include "platform/file_name_windows.h"

namespace mis {

namespace {

// Everything below is read and changed under ExitHooksHeld.
RecordWalk gRecords;
bool gUnsaved = false;
// The names ".save" is added to: beside the data file, in the current
// folder, in the home folder.
std::vector<std::wstring> gPlaces;

// ".save", then ".save.1" to ".save.999", in each place.
constexpr int kMostNumbers = 1000;

// Security for a new file that gives its owner, the user, full access and
// nobody else any, whatever the folder would pass on: what mode 0600 is on
// POSIX.
class OwnerOnly {
 public:
  OwnerOnly() {
    HANDLE token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return;
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    user_.resize(size);
    bool known = size > 0 && GetTokenInformation(token, TokenUser, user_.data(), size, &size);
    CloseHandle(token);
    if (!known) return;
    PSID sid = reinterpret_cast<TOKEN_USER*>(user_.data())->User.Sid;
    DWORD aclSize = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(sid);
    acl_.resize(aclSize);
    auto* acl = reinterpret_cast<ACL*>(acl_.data());
    ready_ = InitializeAcl(acl, aclSize, ACL_REVISION) &&
             AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, sid) &&
             InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) &&
             SetSecurityDescriptorDacl(&descriptor_, TRUE, acl, FALSE) &&
             SetSecurityDescriptorControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED);
    attributes_ = {sizeof attributes_, &descriptor_, FALSE};
  }
  // None when it could not be made: the folder's own then, rather than no
  // rescue at all.
  SECURITY_ATTRIBUTES* attributes() { return ready_ ? &attributes_ : nullptr; }

 private:
  std::vector<unsigned char> user_;
  std::vector<unsigned char> acl_;
  SECURITY_DESCRIPTOR descriptor_{};
  SECURITY_ATTRIBUTES attributes_{};
  bool ready_ = false;
};

bool writeToFile(void* file, const char* bytes, size_t size) {
  while (size > 0) {
    DWORD n = 0;
    if (!WriteFile(file, bytes, static_cast<DWORD>(size), &n, nullptr) || n == 0) return false;
    bytes += n;
    size -= n;
  }
  return true;
}

// A new file of the place's, its name in `name`; none when the place cannot
// take one.
HANDLE createIn(const std::wstring& place, SECURITY_ATTRIBUTES* security, std::wstring& name) {
  for (int number = 0; number < kMostNumbers; ++number) {
    name = place + L".save";
    if (number > 0) name += L"." + std::to_wstring(number);
    HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, security, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) return file;
    DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
  }
  return INVALID_HANDLE_VALUE;
}

// A line on standard error, after the line the dialog may be in: `text`
// and the name, if any.
void say(std::string_view text, const std::string& name = "") {
  std::string line = "\r\n" + std::string(text) + name + "\r\n";
  DWORD n;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), line.data(), static_cast<DWORD>(line.size()), &n,
            nullptr);
}

// Writes the records once, if they hold an edit no file has: in the first
// place that takes the whole file.
void rescueRecords() {
  ExitHooksHeld held;
  if (!gUnsaved || gRecords.walk == nullptr) return;
  gUnsaved = false;
  static OwnerOnly security;
  for (const std::wstring& place : gPlaces) {
    std::wstring name;
    HANDLE file = createIn(place, security.attributes(), name);
    if (file == INVALID_HANDLE_VALUE) continue;
    bool ok = writeRecordBlocks(gRecords, writeToFile, file) && FlushFileBuffers(file);
    if (!CloseHandle(file)) ok = false;
    if (ok) {
      std::string shown;
      for (wchar_t c : name) shown += c >= 0x20 && c < 0x7f ? static_cast<char>(c) : '?';
      say(kRescuedIn, shown);
      return;
    }
    // A piece of the records is no rescue: the file this made goes, and the
    // next place is tried.
    DeleteFileW(name.c_str());
  }
  say(kNotRescued);
}

std::wstring folderVariable(const wchar_t* name) {
  wchar_t value[MAX_PATH];
  DWORD n = GetEnvironmentVariableW(name, value, MAX_PATH);
  return n > 0 && n < MAX_PATH ? std::wstring(value, n) : std::wstring();
}

class WindowsRescue final : public Rescue {
 public:
  WindowsRescue() : home_(folderVariable(L"USERPROFILE")) {
    setExitHook(ExitStep::Rescue, {rescueRecords});
  }

  void watch(const std::string& dataFile, RecordWalk records) override {
    std::vector<std::wstring> places;
    if (std::optional<std::wstring> name = typedFileName(dataFile)) {
      size_t folder = name->find_last_of(L"/\\:") + 1;  // 0 without a folder
      std::wstring base = name->substr(folder);
      places.push_back(*name);
      if (folder > 0) places.push_back(base);
      if (!home_.empty()) places.push_back(home_ + L"\\" + base);
    }
    ExitHooksHeld held;
    gUnsaved = false;
    gRecords = records;
    gPlaces.swap(places);
  }
  void forget() override {
    ExitHooksHeld held;
    gUnsaved = false;
    gRecords = {};
  }
  void saved() override {
    ExitHooksHeld held;
    gUnsaved = false;
  }
  void rescueNow() override { rescueRecords(); }

 protected:
  void beginEdit() override { editing_.emplace(); }
  void endEdit() override {
    gUnsaved = true;
    editing_.reset();
  }

 private:
  std::wstring home_;  // read at start
  std::optional<ExitHooksHeld> editing_;
};

}  // namespace

Rescue& systemRescue() {
  static WindowsRescue rescue;
  return rescue;
}

}  // namespace mis
