// A file read whole (a CSV roster) through the file system.
#pragma once

#include <string>

#include "platform/file_system.h"

namespace mis {

enum class ReadResult { Read, CannotOpen, ReadFailed };

// Reads everything `name` holds into `bytes`. Unlike a data file, a pipe is
// fine here (a roster may come from another program), a folder is not.
ReadResult readWholeFile(FileSystem& files, const std::string& name, std::string& bytes);

}  // namespace mis
