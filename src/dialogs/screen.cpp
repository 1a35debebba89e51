#include "dialogs/screen.h"

namespace mis {

void printRecordLine(Console& console, const Data& record) {
  ScreenLine line = console.startLine(kRecordLineMax);
  writeRecordLine(line, record);
  console.endLine(line);
}

}  // namespace mis
