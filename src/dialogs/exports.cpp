#include "dialogs/exports.h"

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
  }
}

}  // namespace mis
