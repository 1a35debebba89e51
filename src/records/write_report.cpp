/*
 * Finds the fixed wording for the outcome of a write in a constant table, searched from the top. A
 * cut file has two rows, told apart by whether its earlier bytes were kept. The report is returned
 * by reference into that table, so it stays valid as long as the program runs.
 */
#include "records/write_report.h"

namespace mis {

namespace {

struct Row {
  WriteResult result;
  bool kept;  // for Cut: whether the earlier bytes were kept
  WriteReport report;
};

constexpr Row kReports[] = {
    {WriteResult::Written, false, {"Complete!", "", "", ""}},
    {WriteResult::CannotCreate,
     false,
     {"\aERR: Fail to create the file.", "", "cannot create ", ""}},
    {WriteResult::WriteFailed,
     false,
     {"\aERR: Fail to write the file.", "", "cannot write ",
      "; an earlier file of that name is unchanged"}},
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
    // `kept` matters for Cut alone; the other results match whatever it says.
    if (row.result == result && (result != WriteResult::Cut || row.kept == kept)) return row.report;
  }
  return kReports[0].report;
}

}  // namespace mis
