#include "dialogs/exports.h"

#include "console/terminal_text.h"
#include "dialogs/messages.h"
#include "saving/write_report.h"

namespace mis {

bool isPartOfSource(FileSystem& files, const std::string& name, const Source& source) {
  if (!source.partOf) return false;
  FileHandle file = files.openToRead(name);
  if (file == kNoFile) return false;
  std::optional<FileInfo> info = files.stat(file);
  files.close(file);
  return info && sameFile(*info, *source.partOf);
}

void reportExport(Console& console, WriteResult result, const WriteNotes& notes) {
  if (!notes.leftOver.empty()) {
    console.printLine(std::string(kLeftOverDialog) + shownText(notes.leftOver) + ".");
  }
  const std::string& kept = notes.kept;
  if (result == WriteResult::NoMemory) {
    console.printLine(kNotEnoughSpace);
    return;
  }
  const WriteReport& report = writeReport(result, !kept.empty());
  console.printLine(report.dialog);
  if (report.dialogMore.empty()) return;
  std::string more(report.dialogMore);
  if (result == WriteResult::Cut && !kept.empty()) more += shownText(kept) + ".";
  console.printLine(more);
}

}  // namespace mis
