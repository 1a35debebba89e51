// A rescue's files on Windows: the wide file functions, on the console
// control thread. A new file gives its owner, the user, full access and
// nobody else any, whatever the folder would pass on: what mode 0600 is on
// POSIX.
#include "platform/rescue_files.h"

#include <windows.h>

#include <algorithm>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_name_windows.h"

namespace mis {

namespace {

// Builds once the security attributes that createOwnerOnly hands to CreateFileW. The members point
// at one another: attributes_ at descriptor_, and descriptor_ at the bytes of acl_. The object
// must therefore stay where it was built and outlive each use.
class OwnerOnly {
 public:
  OwnerOnly() {
    HANDLE token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return;
    DWORD size = 0;
    // With no buffer this call fails but sets `size` to the bytes needed; the second call then
    // fills user_.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    user_.resize(size);
    bool known = size > 0 && GetTokenInformation(token, TokenUser, user_.data(), size, &size);
    CloseHandle(token);
    if (!known) return;
    PSID sid = reinterpret_cast<TOKEN_USER*>(user_.data())->User.Sid;
    // Room for the list's header and one entry. ACCESS_ALLOWED_ACE already counts the first four
    // bytes of the SID, so this is slightly more than needed.
    DWORD aclSize = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(sid);
    acl_.resize(aclSize);
    auto* acl = reinterpret_cast<ACL*>(acl_.data());
    // Each step builds on the one before, and the first failure leaves ready_ false.
    // SE_DACL_PROTECTED keeps the folder's inheritable entries from being added to the list.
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
  // `sid` points into this buffer, so it must stay unchanged until the entry has been added.
  std::vector<unsigned char> user_;
  std::vector<unsigned char> acl_;
  SECURITY_DESCRIPTOR descriptor_{};
  SECURITY_ATTRIBUTES attributes_{};
  // Stays false on each early return of the constructor, so attributes() then gives null.
  bool ready_ = false;
};

// The bound leaves room for the closing zero: at most 32767 characters pass.
bool setWide(SystemName& name, const std::wstring& wide) {
  if (wide.empty() || wide.size() >= kSystemNameMax) return false;
  std::copy(wide.begin(), wide.end(), name.text);
  name.size = wide.size();
  name.text[name.size] = L'\0';
  return true;
}

}  // namespace

bool setSystemName(SystemName& name, const std::string& typed) {
  std::optional<std::wstring> wide = typedFileName(typed);
  return wide && setWide(name, *wide);
}

bool setHomeFolder(SystemName& name) {
  wchar_t value[MAX_PATH];
  DWORD n = GetEnvironmentVariableW(L"USERPROFILE", value, MAX_PATH);
  // On success `n` is the length without the zero; when the buffer is too small it is the size
  // needed, and 0 means failure. Only a value that arrived whole passes.
  return n > 0 && n < MAX_PATH && setWide(name, std::wstring(value, n));
}

size_t systemFolderLength(const SystemName& name) {
  for (size_t at = name.size; at > 0; --at) {
    wchar_t c = name.text[at - 1];
    // The colon counts as well, so "C:a.txt" gives 2, the length of "C:".
    if (c == L'/' || c == L'\\' || c == L':') return at;
  }
  return 0;
}

SystemChar systemSeparator() { return L'\\'; }

Made createOwnerOnly(const SystemName& name, RescueFile& file) {
  // Built on the first call and kept for the later ones.
  static OwnerOnly security;
  // Share mode 0 keeps others from opening the file until it is closed; CREATE_NEW fails if the
  // name is taken.
  HANDLE made = CreateFileW(name.text, GENERIC_WRITE, 0, security.attributes(), CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (made == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? Made::Exists
                                                                       : Made::Failed;
  }
  file = reinterpret_cast<RescueFile>(made);
  return Made::Done;
}

bool writeRescueFile(RescueFile file, const char* bytes, size_t size) {
  while (size > 0) {
    DWORD n = 0;
    // WriteFile takes a 32-bit count, so a larger size goes in pieces of at most 1 GiB.
    DWORD want = static_cast<DWORD>(std::min<size_t>(size, 1u << 30));
    // A write that succeeds with no bytes taken counts as failure, or the loop might never end.
    if (!WriteFile(reinterpret_cast<HANDLE>(file), bytes, want, &n, nullptr) || n == 0) {
      return false;
    }
    bytes += n;
    size -= n;
  }
  return true;
}

bool syncRescueFile(RescueFile file) {
  return FlushFileBuffers(reinterpret_cast<HANDLE>(file)) != 0;
}

bool closeRescueFile(RescueFile file) { return CloseHandle(reinterpret_cast<HANDLE>(file)) != 0; }

// Without MOVEFILE_REPLACE_EXISTING a move never replaces a file.
Made renameWithoutReplacing(const SystemName& from, const SystemName& to) {
  // Without MOVEFILE_COPY_ALLOWED a move to another volume fails instead of turning into a copy.
  if (MoveFileExW(from.text, to.text, MOVEFILE_WRITE_THROUGH)) return Made::Done;
  DWORD error = GetLastError();
  return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? Made::Exists : Made::Failed;
}

void removeSystemName(const SystemName& name) { DeleteFileW(name.text); }

// The move wrote its name through.
void syncFolderOf(const SystemName&) {}

void writeStandardError(const char* bytes, size_t size) {
  // WriteFile needs somewhere to put the count when no OVERLAPPED is given; the count itself is
  // not used.
  DWORD n;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), bytes, static_cast<DWORD>(size), &n, nullptr);
}

}  // namespace mis
