// `mis export`: a data file's records as CSV for a spreadsheet, to a file
// or to standard output.
#include <string>
#include <vector>

#include "commands/command.h"
#include "console/console.h"
#include "records/roster.h"
#include "records/sheet_text.h"
#include "records/utf8_text.h"

namespace mis {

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
        badFields.push_back(quoted(dataName) + ": record " + std::to_string(i + 1) + ": the " +
                            std::string(field) +
                            " is not valid GBK; \"?\" written for its bad bytes");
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
  std::string kept;
  if (csvName == "-") {
    write(io.bytes);
  } else {
    result = writeExportFile(
        io.files, csvName, FileMode::Binary, [&](FileWriter& file) { write(file); }, &kept);
  }
  for (const std::string& bad : badFields) complain(io, bad);
  return reportWrite(result, csvName, kept, io) ? kDone : kFailed;
}

}  // namespace mis
