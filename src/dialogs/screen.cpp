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
  // The gender label: a character and its tab.
  line.character((record.bGender ? kMaleLabel : kFemaleLabel).data());
  line.ascii('\t');
  line.number(record.siCScore);
  line.ascii('\n');
  console.endLine(line);
}

}  // namespace mis
