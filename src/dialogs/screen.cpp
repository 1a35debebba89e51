#include "dialogs/screen.h"

namespace mis {

void printRecordLine(Console& console, const Data& record) {
  ScreenLine line = console.startLine(kRecordLineMax);
  writeRecordLine(line, record, genderLabels(line));
  console.endLine(line);
}

namespace {

// The lines of `records` in `lines`: a run of lines at a time, between two
// points where the console's block may be full, written through a copy of
// the line that the compiler keeps in registers; in two places, so that in
// each it knows whether the line converts and leaves out the other kind's
// work.
template <bool kWide>
MIS_ALWAYS_INLINE void listRecords(LineRun& lines, std::span<const Data> records) {
  const Data* r = records.data();
  const Data* end = r + records.size();
  while (r != end) {
    ScreenLine& current = lines.next();
    // Prepared from the run's line, not from the copy, which stays out of
    // memory only while nothing is handed its address.
    GenderLabels labels = genderLabels(current);
    ScreenLine line = current;
    const char* limit = lines.limit();
    if (line.converts()) {
      do {
        writeRecordLine<kWide>(line, *r++, labels);
      } while (r != end && line.endsBefore(limit));
    } else {
      do {
        writeRecordLine<kWide>(line, *r++, labels);
      } while (r != end && line.endsBefore(limit));
    }
    current = line;
  }
}

#if MIS_WIDE_BYTES
// Built for the wider instruction set, with everything it calls that can be
// taken in.
[[MIS_WIDE_TARGET, gnu::flatten]] void listRecordsWide(LineRun& lines,
                                                       std::span<const Data> records) {
  listRecords<true>(lines, records);
}
#endif

}  // namespace

void RecordListing::addAll(std::span<const Data> records) {
#if MIS_WIDE_BYTES
  if (wide_) {
    listRecordsWide(lines_, records);
    return;
  }
#endif
  listRecords<false>(lines_, records);
}

}  // namespace mis
