#include "dialogs/exports.h"

#include "console/terminal_text.h"
#include "dialogs/messages.h"
#include "records/write_report.h"

namespace mis {

void reportExport(Console& console, WriteResult result, const std::string& kept) {
  if (result == WriteResult::NoMemory) {
    console.errorLine(kNotEnoughSpace);
    return;
  }
  const WriteReport& report = writeReport(result, !kept.empty());
  console.printLine(report.dialog);
  if (report.dialogMore.empty()) return;
  std::string more(report.dialogMore);
  if (result == WriteResult::Cut && !kept.empty()) more += terminalText(kept) + ".";
  console.errorLine(more);
}

}  // namespace mis
