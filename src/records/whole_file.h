// A file read whole (a CSV roster), and whether a name is taken before a new
// data file is written under it.
#pragma once

#include <string>

namespace mis {

enum class ReadResult { Read, CannotOpen, ReadFailed };

// Reads everything `name` holds into `bytes`. Unlike a data file, a pipe is
// fine here (a roster may come from another program), a folder is not.
ReadResult readWholeFile(const std::string& name, std::string& bytes);

// Whether anything (a file, a folder, a link) goes by `name`.
bool nameTaken(const std::string& name);

}  // namespace mis
