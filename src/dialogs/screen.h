// How a record shows on the screen: its record line, printed by loading, the
// searches, deletion and change. The columns are those of the text export,
// but the text fields show as screen text: a data file may come from anyone,
// and no byte of it may reach the terminal as a command.
#pragma once

#include <span>

#include "console/console.h"
#include "records/record.h"

namespace mis {

// The gender labels, each with its tab, as a line's terminal shows them.
struct GenderLabels {
  ShownText male;
  ShownText female;
};
inline GenderLabels genderLabels(const ScreenLine& line) {
  return {line.prepare(kMaleLabel), line.prepare(kFemaleLabel)};
}

// The record line of `record` written into `line`, with the labels prepared
// for it. Inline: a listing of a whole file writes one for every record, in
// its loop. With kWide, the number and name are classed with the wider
// instruction set (ScreenLine::adjacentFields). With `later`, on a converting
// line, a name of GBK characters is left for ScreenLine::fillLater().
template <bool kWide = false>
MIS_ALWAYS_INLINE void writeRecordLine(ScreenLine& line, const Data& record,
                                       const GenderLabels& labels, LaterNote* later = nullptr) {
  line.number(record.iSerial);
  line.ascii(kColumnSeparator);
  if (later != nullptr) {
    line.adjacentFieldsLater<kWide>(record.sStuNum, kColumnSeparator, record.sStuName, *later);
  } else {
    line.adjacentFields<kWide>(record.sStuNum, kColumnSeparator, record.sStuName);
  }
  line.ascii(kColumnSeparator);
  line.shown(record.bGender ? labels.male : labels.female);
  line.number<true>(record.siCScore);
  line.ascii('\n');
}

// One record line, written straight into the console's output.
void printRecordLine(Console& console, const Data& record);

// What a converting listing has seen of its names so far: whether ASCII and
// GBK names mix, and for how many more runs of records it lists line by line
// after names that did not fit the room left for them.
struct NameGuess {
  bool mixed = false;
  unsigned pause = 0;
};

// Record lines one after another, as a listing of many records writes them.
// Nothing else may be printed while a listing is open.
class RecordListing {
 public:
  // `wide`: the number and name are classed with the wider instruction set
  // where the processor has it (haveWideBytes()).
  explicit RecordListing(Console& console, bool wide = true)
      : lines_(console, kRecordLineMax), wide_(wide && haveWideBytes()) {}
  // The lines of `records`, in order.
  void addAll(std::span<const Data> records);

 private:
  LineRun lines_;
  bool wide_;
  NameGuess guess_;
};

}  // namespace mis
