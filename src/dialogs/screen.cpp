#include "dialogs/screen.h"

namespace mis {

void printRecordLine(Console& console, const Data& record) {
  char line[kRecordLineMax];
  // A terminal of another set than GBK gets the line converted, its GBK
  // characters through the console's table.
  console.print({line, formatScreenLine(record, line, console.recordText())});
}

}  // namespace mis
