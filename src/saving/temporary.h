// A file this process makes beside the file it is for, as an object:
//
//   none --create--> open (no name where the system allows) --write, sync-->
//        written --putInPlace--> in the target's place, its folder synced
//                --keep-------> under its own name, its folder synced
//   open or written --discard (or the destructor)--> none, nothing left
//
// Until it is put in place or kept, nothing of it outlives the program: an
// unnamed file goes with the process, and a named one is on a list that an
// exit hook (platform/exit_hooks.h) and the program's exit empty.
#pragma once

#include <string>

#include "platform/file_system.h"

namespace mis {

class Temporary {
 public:
  explicit Temporary(FileSystem& files) : files_(files) {}
  ~Temporary() { discard(); }
  Temporary(const Temporary&) = delete;
  Temporary& operator=(const Temporary&) = delete;

  // Makes the file that will be called `name`; `ownerOnly`: no one else
  // may read it (a copy of another file's bytes).
  OpenError create(const std::string& name, bool ownerOnly);
  bool open() const { return handle_ != kNoFile; }
  FileHandle handle() const { return handle_; }
  const std::string& name() const { return name_; }

  // Closes it and puts it in the place of `target`; false when that fails,
  // and it is gone. `synced`: its name is on the disk too.
  bool putInPlace(const std::string& target, bool* synced);
  // Closes it and keeps it under its own name, synced with its folder;
  // false when it cannot have that name, and it is gone.
  bool keep();
  void discard();

 private:
  // Under ExitHooksHeld: onto the list of names to remove, and off it.
  bool remember();
  void forget();

  FileSystem& files_;
  FileHandle handle_ = kNoFile;
  std::string name_;
  bool named_ = false;  // `name_` is on the disk
  int slot_ = -1;       // its place on the list of names to remove
};

}  // namespace mis
