// Memory straight from the system: the blocks of the linked store's node
// arena (memory_posix.cpp, memory_windows.cpp), whether memory is to be had
// at all, and overwriting a secret before its memory is given back.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <string>

namespace mis {

// Where an arena's blocks come from; a test can refuse them.
class ChunkSource {
 public:
  // Every block has this size and is aligned for any node.
  static constexpr size_t kBytes = size_t{2} << 20;
  virtual ~ChunkSource() = default;
  // A block, or null when there is no memory for it.
  virtual void* allocate() = 0;
  virtual void release(void* block) = 0;
};

// Blocks straight from the system, on 2 MiB pages where it has them.
ChunkSource& systemChunks();

// Whether `bytes` of memory can be had in one block now, asked with a plain
// allocation. Where the system only says that something failed (a locale, a
// conversion that it would load), this tells memory that is short from
// something the system lacks.
inline bool memoryToSpare(size_t bytes) {
  // Through a volatile, so that the allocation is really made.
  void* volatile room = std::malloc(bytes);
  bool enough = room != nullptr;
  std::free(room);
  return enough;
}
// Enough for a locale's or a conversion's files to be loaded.
inline constexpr size_t kLoadingMemory = size_t{1} << 20;

// Overwrites `size` bytes of a secret, so that no copy is left in memory
// that is reused or given back.
inline void wipeBytes(char* bytes, size_t size) {
  volatile char* p = bytes;
  for (size_t i = 0; i < size; ++i) p[i] = 0;
}

// Overwrites a secret's bytes and empties it, before its memory is reused or
// given back.
inline void wipe(std::string& secret) {
  wipeBytes(secret.data(), secret.size());
  secret.clear();
}

}  // namespace mis
