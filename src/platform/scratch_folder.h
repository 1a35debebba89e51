// A folder of the program's own for a library that writes only to file
// names (libxlsxwriter): made fresh in the system's temporary folder, open to
// its owner alone, and removed with the files named in it when the object
// goes, or (on POSIX) when a signal ends the program. What is written there
// reaches the user's folder only through the file system seam, copied whole.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mis {

class ScratchFolder {
 public:
  // Makes the folder; ok() is false when it could not be made.
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  bool ok() const { return !path_.empty(); }
  // The full name of the file `leaf` in the folder (UTF-8 on Windows), which
  // the folder removes when it goes.
  std::string file(std::string_view leaf);
  // The bytes of the file `leaf`; nullopt when it cannot be read.
  std::optional<std::string> read(std::string_view leaf) const;

 private:
  std::string path_;
  std::vector<std::string> leaves_;
  bool watched_ = false;  // removed by an exit hook too (POSIX)
};

// While it lives, what the process writes to standard error goes to the
// file `leaf` of a scratch folder instead: libxlsxwriter prints its own
// lines there, with the scratch folder's names, where the program says what
// failed in one line of its own.
class StandardErrorAside {
 public:
  StandardErrorAside(ScratchFolder& folder, std::string_view leaf);
  ~StandardErrorAside();
  StandardErrorAside(const StandardErrorAside&) = delete;
  StandardErrorAside& operator=(const StandardErrorAside&) = delete;

 private:
  int saved_ = -1;  // standard error's own descriptor, while it is set aside
};

}  // namespace mis
