// `mis import`: a data file made from a class list as a spreadsheet keeps
// it (a workbook, or CSV), every row checked before anything is written.
#include <string>

#include "commands/command.h"
#include "console/console.h"
#include "console/terminal_text.h"
#include "records/gbk_utf8.h"
#include "records/roster_import.h"
#include "records/whole_file.h"
#include "records/workbook.h"

namespace mis {

// Reads the whole roster file into memory, parses it as a workbook or as CSV into one
// RosterImport, then encodes its records into the data file. Both forms end in that one value, so
// the messages, the problem count and the write are shared. Each step that can refuse returns
// kFailed at once, and the write comes after all the checks.
int importRoster(const Call& call, const CommandIo& io) {
  const std::string& csvName = call.operands[0];
  const std::string& dataName = call.operands[1];
  GbkUtf8 text;
  if (!canConvert(text, io)) return kFailed;
  std::string csv;
  switch (readWholeFile(io.files, csvName, csv)) {
    case ReadResult::Read:
      break;
    case ReadResult::CannotOpen:
      complain(io, "cannot open " + quoted(csvName));
      return kFailed;
    case ReadResult::ReadFailed:
      complain(io, "cannot read " + quoted(csvName));
      return kFailed;
  }
  RosterImport roster;
  // The content decides the form, not the file's name: a workbook named "a.csv" is still read as a
  // workbook.
  if (looksLikeWorkbook(csv)) {
    WorkbookResult workbook = readWorkbook(csv, call.sheet);
    if (workbook.status != WorkbookResult::Status::Read) {
      complain(io,
               quoted(csvName) + ": " + shortShownText(workbook.refusal, workbook.refusal.size()));
      return kFailed;
    }
    csv.clear();
    csv.shrink_to_fit();  // the sheet holds what is needed of the file
    roster = readRoster(workbook.sheet, text);
  } else if (!call.sheet.empty()) {
    // A sheet asked for in a CSV file is refused rather than ignored, since the rows read might
    // not be those the user meant.
    complain(io, quoted(csvName) + " is no workbook, and has no sheet " + quoted(call.sheet));
    return kFailed;
  } else {
    roster = readRoster(csv, text);
  }
  // The prefix ends where the row number follows: "NAME:3: " for CSV, "NAME, sheet 'S', row 3: "
  // for a workbook.
  std::string where = shownText(csvName);
  where +=
      roster.sheetName.empty() ? ":" : ", sheet '" + shortShownText(roster.sheetName) + "', row ";
  for (const RosterMessage& message : roster.messages) {
    std::string_view kind = message.kind == RosterMessage::Kind::Warning ? "warning: "
                            : message.kind == RosterMessage::Kind::Note  ? "note: "
                                                                         : "";
    io.err.write(where + std::to_string(message.row) + ": " + std::string(kind) + message.text +
                 "\n");
  }
  // The count decides, not whether messages were printed, so a roster with messages but a count of
  // 0 goes on to the write.
  if (roster.problems != 0) {
    size_t count = roster.problems;
    complain(io, std::to_string(count) + (count == 1 ? " problem" : " problems") + " in " +
                     quoted(csvName) + " (" + rosterForm(roster) + "); nothing written");
    return kFailed;
  }
  if (!mayReplace(call, dataName, io)) return kFailed;
  WriteNotes notes;
  WriteResult result = writeExportFile(
      io.files, dataName, FileMode::Binary,
      [&](FileWriter& file) {
        unsigned char bytes[kRecordSize];
        // Records follow each other with no header or separator, so n of them make n * kRecordSize
        // bytes.
        for (const Data& record : roster.records) {
          encodeData(record, bytes);
          file.write(std::string_view(reinterpret_cast<const char*>(bytes), kRecordSize));
        }
      },
      &notes);
  if (!reportWrite(result, dataName, notes, io)) return kFailed;
  io.out.write(std::to_string(roster.records.size()) + " records written to " +
               shownText(dataName) + " (" + rosterForm(roster) + ")\n");
  return kDone;
}

}  // namespace mis
