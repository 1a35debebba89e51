// `mis export`: a data file's records for a spreadsheet, as an .xlsx
// workbook or as CSV, to a file or (CSV) to standard output.
#include <string>
#include <vector>

#include "commands/command.h"
#include "console/console.h"
#include "platform/scratch_folder.h"
#include "records/gbk_utf8.h"
#include "records/roster.h"
#include "records/sheet_text.h"
#include "records/xlsx_writer.h"

namespace mis {

namespace {

std::string inexactField(const std::string& dataName, size_t record, std::string_view field) {
  return quoted(dataName) + ": record " + std::to_string(record + 1) + ": the " +
         std::string(field) + " is not valid GBK; \"?\" written for its bad bytes";
}

// Whether `name` ends in ".xlsx", in any case.
bool namesWorkbook(std::string_view name) {
  constexpr std::string_view kEnding = ".xlsx";
  if (name.size() <= kEnding.size()) return false;
  std::string_view ending = name.substr(name.size() - kEnding.size());
  for (size_t i = 0; i < kEnding.size(); ++i) {
    char c = ending[i];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != kEnding[i]) return false;
  }
  return true;
}

// libxlsxwriter writes only to a file name: the workbook is made in a folder
// of the program's own, then its bytes are written to `bookName` the way
// every export is, so that an earlier file of that name is never lost.
int exportWorkbook(const std::string& dataName, const std::string& bookName,
                   const std::vector<Data>& records, const GbkUtf8& text, const CommandIo& io) {
  ScratchFolder scratch;
  if (!scratch.ok()) {
    complain(io, "cannot make a temporary folder for the workbook");
    return kFailed;
  }
  XlsxWritten book;
  {
    StandardErrorAside libraryLines(scratch, "errors.txt");
    book = writeXlsx(scratch.file("book.xlsx"), records, text);
  }
  std::optional<std::string> bytes;
  if (book.error.empty()) bytes = scratch.read("book.xlsx");
  if (!bytes) {
    complain(io, "cannot write " + quoted(bookName) + ": " +
                     (book.error.empty() ? "the workbook made could not be read" : book.error));
    return kFailed;
  }
  for (const XlsxWritten::Inexact& bad : book.inexact) {
    complain(io, inexactField(dataName, bad.record, bad.field));
  }
  WriteNotes notes;
  WriteResult result = writeExportFile(
      io.files, bookName, FileMode::Binary, [&](FileWriter& file) { file.write(*bytes); }, &notes,
      dataName);
  return reportWrite(result, bookName, notes, io) ? kDone : kFailed;
}

}  // namespace

int exportRecords(const Call& call, const CommandIo& io) {
  const std::string& dataName = call.operands[0];
  const std::string& csvName = call.operands[1];
  GbkUtf8 text;
  if (!canConvert(text, io)) return kFailed;
  // Everything is read before anything is written: a file that fails half
  // way must not replace an earlier export.
  std::vector<Data> records;
  if (!forEachRecord(dataName, io, [&](const Data& record) { records.push_back(record); })) {
    return kFailed;
  }
  if (csvName != "-" && !mayReplace(call, csvName, io)) return kFailed;
  if (namesWorkbook(csvName)) return exportWorkbook(dataName, csvName, records, text, io);
  std::vector<std::string> badFields;
  auto write = [&](auto& sink) {
    constexpr size_t kBlock = 1 << 16;
    // A file begins with UTF-8's byte-order mark, without which Excel reads
    // it in the system's ANSI code page; standard output is for scripts.
    std::string block(csvName == "-" ? "" : kUtf8ByteOrderMark);
    block += kRosterHeader;
    for (size_t i = 0; i < records.size(); ++i) {
      RosterRowText row = appendRosterRow(block, records[i], text);
      auto check = [&](bool exact, std::string_view field) {
        if (exact) return;
        badFields.push_back(inexactField(dataName, i, field));
      };
      check(row.numberExact, "number");
      check(row.nameExact, "name");
      if (block.size() >= kBlock) {
        sink.write(block);
        block.clear();
      }
    }
    sink.write(block);
  };
  WriteResult result = WriteResult::Written;
  WriteNotes notes;
  if (csvName == "-") {
    write(io.bytes);
  } else {
    result = writeExportFile(
        io.files, csvName, FileMode::Binary, [&](FileWriter& file) { write(file); }, &notes,
        dataName);
  }
  for (const std::string& bad : badFields) complain(io, bad);
  return reportWrite(result, csvName, notes, io) ? kDone : kFailed;
}

}  // namespace mis
