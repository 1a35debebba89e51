#include "dialogs/screen.h"

#include "console/gbk.h"

namespace mis {

void printRecordLine(Console& console, const Data& record) {
  char line[kRecordLineMax];
  bool converted = console.converts();
  size_t length = formatRecordLine(record, line, [converted](std::string_view text, char* out) {
    return putScreenText(text, out, converted);
  });
  // A terminal of another set than GBK gets the line converted, its GBK
  // characters through the console's table.
  console.print({line, length});
}

}  // namespace mis
