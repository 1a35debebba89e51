#include "dialogs/exports.h"

#include "dialogs/commands.h"
#include "dialogs/messages.h"

namespace mis {

void reportExport(Console& console, WriteResult result, const std::string& kept) {
  switch (result) {
    case WriteResult::Written:
      console.printLine("Complete!");
      break;
    case WriteResult::CannotCreate:
      console.errorLine("\aERR: Fail to create the file.");
      break;
    case WriteResult::WriteFailed:
      console.errorLine("\aERR: Fail to write the file.");
      break;
    case WriteResult::Cut:
      console.errorLine("\aERR: Fail to write the file.");
      console.errorLine(kept.empty() ? "\aERR: The file may be cut; its earlier bytes are lost."
                                     : "\aERR: The file may be cut; its earlier bytes are in " +
                                           shownName(kept) + ".");
      break;
    case WriteResult::NoMemory:
      console.errorLine(kNotEnoughSpace);
      break;
  }
}

}  // namespace mis
