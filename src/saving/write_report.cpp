/*
 * Finds the words for how an export's write ended. A constant table pairs outcomes with finished
 * reports, and a lookup walks it from the top and hands back a reference into it. The table and
 * the literals its views point to last as long as the program, so a report stays valid and nobody
 * frees it.
 */
#include "saving/write_report.h"

namespace mis {

namespace {

// `result` alone picks a row, except for Cut, which has two rows told apart by `kept`.
struct Row {
  WriteResult result;
  bool kept;  // for Cut: whether the earlier bytes were kept
  WriteReport report;
};

// A result that callers may ask for needs a row here, and the compiler does not check that it has
// one. The first row is also the lookup's fallback, so its place matters.
constexpr Row kReports[] = {
    {WriteResult::Written, false, {"Complete!", "", "", ""}},
    // A device or a FIFO took the bytes.
    {WriteResult::Passed, false, {"Complete!", "", "", ""}},
    {WriteResult::CannotCreate,
     false,
     {"\aERR: Fail to create the file.", "", "cannot create ", ""}},
    {WriteResult::WriteFailed,
     false,
     {"\aERR: Fail to write the file.", "", "cannot write ",
      "; an earlier file of that name is unchanged"}},
    // No earlier file to speak of: a device holds no bytes to keep.
    {WriteResult::NotTaken,
     false,
     {"\aERR: Fail to write the file.", "", "cannot write ",
      "; it is no file, and it did not take all of the export"}},
    {WriteResult::NotMade,
     false,
     {"\aERR: Fail to write the file.", "", "cannot write ", "; no file of that name was made"}},
    {WriteResult::NotSynced,
     false,
     {"\aERR: Fail to write the file.",
      "\aERR: It is in place, but the system did not confirm it is on the disk.",
      "cannot make sure that ", " is on the disk: the system did not confirm its name"}},
    {WriteResult::Busy,
     false,
     {"\aERR: Fail to create the file.", "\aERR: Another export is writing it.", "cannot write ",
      ": another export is writing it; it is unchanged"}},
    {WriteResult::NoLocks,
     false,
     {"\aERR: Fail to create the file.",
      "\aERR: Its file system cannot lock it against another export.", "cannot write ",
      " in place: its file system has no locks to keep another export out; it is unchanged"}},
    {WriteResult::NoBackup,
     false,
     {"\aERR: Fail to create the file.", "\aERR: No copy of its earlier bytes could be made.",
      "cannot write ",
      " in place: no copy of its earlier bytes could be made beside it, beside the data file, "
      "in the current folder or in the home folder; it is unchanged"}},
    {WriteResult::Cut,
     false,
     {"\aERR: Fail to write the file.", "\aERR: The file may be cut; its earlier bytes are lost.",
      "cannot write ", "; it may be cut; its earlier bytes could not be kept"}},
    {WriteResult::Cut,
     true,
     {"\aERR: Fail to write the file.", "\aERR: The file may be cut; its earlier bytes are in ",
      "cannot write ", "; it may be cut; its earlier bytes are kept in "}},
};

}  // namespace

const WriteReport& writeReport(WriteResult result, bool kept) {
  for (const Row& row : kReports) {
    // Cut with `kept` true passes over the first Cut row, marked false, and takes the second; Busy
    // with `kept` true still finds its row, because the flag is ignored there.
    if (row.result == result && (result != WriteResult::Cut || row.kept == kept)) return row.report;
  }
  return kReports[0].report;
}

}  // namespace mis
