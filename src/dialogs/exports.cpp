/*
 * Gives each outcome of an export its one line for the user; it only reports, since the writing is
 * over and `result` already settled when it is called.
 */
#include "dialogs/exports.h"

#include "dialogs/messages.h"

namespace mis {

void reportExport(Console& console, WriteResult result) {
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
    case WriteResult::NoMemory:
      console.errorLine(kNotEnoughSpace);
      break;
  }
}

}  // namespace mis
