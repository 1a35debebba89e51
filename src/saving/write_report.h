// What the user is told when an export's write ends, in the dialog's words
// and in a command's: one table for both, so that they never say different
// things about the same file. Memory that runs out is each one's own line.
#pragma once

#include <string_view>

#include "saving/export_file.h"

namespace mis {

// The dialog prints `dialog`, then `dialogMore` if there is one; a command
// says "cannot ... 'NAME'" as `command`, the quoted name, `commandMore`.
// Where a cut file's earlier bytes are kept, both lines end by naming the
// file that holds them.
struct WriteReport {
  std::string_view dialog;
  std::string_view dialogMore;
  std::string_view command;  // empty when the write worked
  std::string_view commandMore;
};

// The report of `result` (not NoMemory); `kept` tells whether a cut file's
// earlier bytes were kept.
const WriteReport& writeReport(WriteResult result, bool kept);

// Before the report, where a backup that an earlier export left was found:
// the dialog's line, then its name and "."; a command's `command`, the
// quoted name written to, `commandMore`, the backup's quoted name.
inline constexpr std::string_view kLeftOverDialog = "An export cut short left earlier bytes in ";
inline constexpr std::string_view kLeftOverCommand = "an export of ";
inline constexpr std::string_view kLeftOverCommandMore =
    " was cut short before: its earlier bytes are in ";

}  // namespace mis
