#include "dialogs/screen.h"

namespace mis {

void printRecordLine(Console& console, const Data& record) {
  // Written once, straight into the console's output: this is the listing
  // of every loading.
  ScreenLine line = console.startLine(kRecordLineMax);
  line.number(record.iSerial);
  line.ascii('\t');
  line.field(record.sStuNum);
  line.ascii('\t');
  line.field(record.sStuName);
  line.ascii('\t');
  line.text(record.bGender ? kMaleLabel : kFemaleLabel);
  line.number(record.siCScore);
  line.ascii('\n');
  console.endLine(line);
}

}  // namespace mis
