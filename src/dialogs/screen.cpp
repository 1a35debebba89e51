#include "dialogs/screen.h"

#include "console/gbk.h"

namespace mis {

void printRecordLine(Console& console, const Data& record) {
  char line[kRecordLineMax];
  size_t length = formatRecordLine(record, line, putScreenText);
  // A terminal of another set than GBK gets the line converted, its GBK
  // characters through the console's table.
  console.print({line, length});
}

}  // namespace mis
