// What the commands share: a call's operands, their messages on standard
// error, reading a data file record by record, and the commands themselves
// as the command table runs them (each in a file of its own).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/command_io.h"
#include "records/record.h"
#include "saving/export_file.h"

namespace mis {

class GbkUtf8;

// A command as called: its operands, whether --force was given, and the
// worksheet --sheet named (empty without it).
struct Call {
  std::vector<std::string> operands;
  bool force = false;
  std::string sheet;
};

// A name or an argument in single quotes, as a message shows it.
std::string quoted(std::string_view name);
// One line "mis: TEXT" on standard error.
void complain(const CommandIo& io, const std::string& text);

// Calls `each` with every record of the data file `name`, in file order,
// after a warning where the file does not look like a data file; false,
// with the reason on standard error, when the file cannot be read.
bool forEachRecord(const std::string& name, const CommandIo& io,
                   const std::function<void(const Data&)>& each);

// Says why a write of `name` failed; true when it did not. The notes name
// the file that holds a cut file's earlier bytes, and a backup an earlier
// export left, which is said first.
bool reportWrite(WriteResult result, const std::string& name, const WriteNotes& notes,
                 const CommandIo& io);

// False, with one line that names --force, where `name` exists and --force
// was not given: the file there may be the user's only copy.
bool mayReplace(const Call& call, const std::string& name, const CommandIo& io);

// False, with one line, where the system cannot convert GBK to UTF-8.
bool canConvert(const GbkUtf8& text, const CommandIo& io);

int listRecords(const Call& call, const CommandIo& io);
int showStats(const Call& call, const CommandIo& io);
int exportRecords(const Call& call, const CommandIo& io);
int importRoster(const Call& call, const CommandIo& io);

}  // namespace mis
