#include "dialogs/screen.h"

namespace mis {

void printRecordLine(Console& console, const Data& record) {
  char line[kRecordLineMax];
  console.print(std::string_view(line, formatRecordLine(record, line)));
}

}  // namespace mis
