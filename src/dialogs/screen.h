// How a record shows on the screen: its record line, printed by loading, the
// searches, deletion and change. The columns are those of the text export,
// but the text fields show as screen text: a data file may come from anyone,
// and no byte of it may reach the terminal as a command.
#pragma once

#include "console/console.h"
#include "records/record.h"

namespace mis {

// The record line of `record` written into `line`. Inline: a listing of a
// whole file writes one for every record, in its loop.
MIS_ALWAYS_INLINE void writeRecordLine(ScreenLine& line, const Data& record) {
  line.number(record.iSerial);
  line.ascii('\t');
  line.adjacentFields(record.sStuNum, '\t', record.sStuName);
  line.ascii('\t');
  // The gender label: a character and its tab.
  line.character((record.bGender ? kMaleLabel : kFemaleLabel).data());
  line.ascii('\t');
  line.number(record.siCScore);
  line.ascii('\n');
}

// One record line, written straight into the console's output.
void printRecordLine(Console& console, const Data& record);

// Record lines one after another, as a listing of many records writes them.
// Nothing else may be printed while a listing is open.
class RecordListing {
 public:
  explicit RecordListing(Console& console) : lines_(console, kRecordLineMax) {}
  MIS_ALWAYS_INLINE void add(const Data& record) {
    ScreenLine& line = lines_.next();
    // The same line written in two places: in each the compiler knows
    // whether the line converts, and leaves out the other kind's work.
    if (line.converts()) {
      writeRecordLine(line, record);
    } else {
      writeRecordLine(line, record);
    }
  }

 private:
  LineRun lines_;
};

}  // namespace mis
