#include "commands/command.h"

#include "console/console.h"
#include "console/terminal_text.h"
#include "platform/file_system.h"
#include "records/data_file.h"
#include "records/gbk_utf8.h"
#include "records/sheet_text.h"
#include "records/workbook.h"
#include "saving/write_report.h"

namespace mis {

namespace {

// Whether a file's first record is more likely the start of a text: a
// byte-order mark (UTF-16's not followed by 0000 or FFFF, which a serial
// such as -2 or 65279 would give), or 28 bytes of text. A record holds a
// zero byte at the end of its student number, and mostly in its serial.
bool beginsLikeText(const Data& first) {
  unsigned char bytes[kRecordSize];
  encodeData(first, bytes);
  std::string_view start(reinterpret_cast<const char*>(bytes), kRecordSize);
  if (start.starts_with(kUtf8ByteOrderMark)) return true;
  if (start.starts_with("\xFF\xFE") || start.starts_with("\xFE\xFF")) {
    std::string_view unit = start.substr(2, 2);
    return unit != std::string_view("\0\0", 2) && unit != "\xFF\xFF";
  }
  for (unsigned char c : bytes) {
    if ((c < 0x20 && c != '\t' && c != '\r' && c != '\n') || c == 0x7F) return false;
  }
  return true;
}

// Whether a file's first record is the start of a workbook (a zip, an old
// .xls), as a serial of 67324752 would also begin.
bool beginsLikeWorkbook(const Data& first) {
  unsigned char bytes[kRecordSize];
  encodeData(first, bytes);
  return looksLikeWorkbook(std::string_view(reinterpret_cast<const char*>(bytes), kRecordSize));
}

// Says so when the file read as a data file looks like something else: a
// class list named where its data file belongs lists as garbage.
void warnIfNoDataFile(const std::string& name, const DataFileReader& file, const Data* first,
                      const CommandIo& io) {
  const std::string remedy =
      "; 'mis import' makes a data file of a workbook, a CSV file or a text export";
  if (first != nullptr && beginsLikeWorkbook(*first)) {
    complain(io, "warning: " + quoted(name) +
                     " begins like a workbook, not like a data file of 28-byte records" + remedy);
  } else if (first != nullptr && beginsLikeText(*first)) {
    complain(io, "warning: " + quoted(name) +
                     " begins like text, not like a data file of 28-byte records" + remedy);
  } else if (uint64_t piece = file.size() % kRecordSize; piece != 0) {
    complain(io, "warning: " + quoted(name) +
                     " is not a whole number of 28-byte records (its last " +
                     std::to_string(piece) + (piece == 1 ? " byte is" : " bytes are") +
                     " left out)" + remedy);
  }
}

}  // namespace

std::string quoted(std::string_view name) { return "'" + shownText(name) + "'"; }

void complain(const CommandIo& io, const std::string& text) { io.err.write("mis: " + text + "\n"); }

bool forEachRecord(const std::string& name, const CommandIo& io,
                   const std::function<void(const Data&)>& each) {
  DataFileReader file(io.files);
  if (!file.open(name)) {
    complain(io, "cannot open " + quoted(name));
    return false;
  }
  Data record;
  bool more = file.next(record);
  warnIfNoDataFile(name, file, more ? &record : nullptr, io);
  for (; more; more = file.next(record)) each(record);
  if (file.failed()) {
    complain(io, "cannot read " + quoted(name));
    return false;
  }
  return true;
}

bool reportWrite(WriteResult result, const std::string& name, const WriteNotes& notes,
                 const CommandIo& io) {
  if (!notes.leftOver.empty()) {
    complain(io, std::string(kLeftOverCommand) + quoted(name) + std::string(kLeftOverCommandMore) +
                     quoted(notes.leftOver));
  }
  const std::string& kept = notes.kept;
  if (result == WriteResult::NoMemory) {
    io.err.write(kNotEnoughMemory);
    return false;
  }
  const WriteReport& report = writeReport(result, !kept.empty());
  if (report.command.empty()) return true;
  std::string line = std::string(report.command) + quoted(name) + std::string(report.commandMore);
  if (result == WriteResult::Cut && !kept.empty()) line += quoted(kept);
  complain(io, line);
  return false;
}

bool mayReplace(const Call& call, const std::string& name, const CommandIo& io) {
  if (call.force || !io.files.statName(name)) return true;
  complain(io, quoted(name) + " exists; use --force to replace it");
  return false;
}

bool canConvert(const GbkUtf8& text, const CommandIo& io) {
  if (!text.ok()) complain(io, "this system cannot convert between GBK and UTF-8");
  return text.ok();
}

}  // namespace mis
