#include "dialogs/screen.h"

namespace mis {

void printRecordLine(Console& console, const Data& record) {
  console.printNumber(record.iSerial);
  console.print("\t");
  console.printField(record.sStuNum, sizeof record.sStuNum);
  console.print("\t");
  console.printField(record.sStuName, sizeof record.sStuName);
  console.print("\t");
  console.print(record.bGender ? kMaleLabel : kFemaleLabel);
  console.printNumber(record.siCScore);
  console.print("\n");
}

}  // namespace mis
