// The few file calls made from inside an exit hook, by the rescue of the
// records and by the removal of temporaries, with names held in fixed
// buffers: on POSIX inside a signal handler, so only async-signal-safe calls
// and no allocation; on Windows on the console control thread. Which names,
// which places and what goes in the files is the saving floor's own
// (saving/rescue.cpp, saving/temporary.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace mis {

#ifdef _WIN32
using SystemChar = wchar_t;
inline constexpr size_t kSystemNameMax = 32768;
inline constexpr char kErrorLineEnd[] = "\r\n";
#else
using SystemChar = char;
inline constexpr size_t kSystemNameMax = 4096;
inline constexpr char kErrorLineEnd[] = "\n";
#endif

// A name as the system's file functions take it; a zero always follows
// its `size` characters.
struct SystemName {
  SystemChar text[kSystemNameMax];
  size_t size = 0;
};

// Sets `name` to the file name typed as `typed` (the console's code page on
// Windows); false when it is no name there or too long. Allocates.
bool setSystemName(SystemName& name, const std::string& typed);
// Sets `name` to the user's home folder; false when there is none.
bool setHomeFolder(SystemName& name);
// The length of the folder part of `name`, its last separator included.
size_t systemFolderLength(const SystemName& name);
// What separates a folder from the names in it.
SystemChar systemSeparator();

enum class Made { Done, Exists, Failed };

// An open file of the rescue's.
using RescueFile = std::intptr_t;

// Creates the new file `name` for its owner alone, never replacing one.
Made createOwnerOnly(const SystemName& name, RescueFile& file);
bool writeRescueFile(RescueFile file, const char* bytes, size_t size);
// Waits until its bytes are on the disk.
bool syncRescueFile(RescueFile file);
bool closeRescueFile(RescueFile file);
// Gives the file `from` the name `to` instead, unless `to` is taken.
Made renameWithoutReplacing(const SystemName& from, const SystemName& to);
void removeSystemName(const SystemName& name);
// Waits until the names in the folder of `name` are on the disk.
void syncFolderOf(const SystemName& name);
// Writes `bytes` to standard error.
void writeStandardError(const char* bytes, size_t size);

}  // namespace mis
