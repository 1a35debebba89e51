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
// the line that the compiler keeps in registers. Built once for lines that
// convert and once for lines that do not, each in a function of its own, so
// that each leaves out the other kind's work and the code of one does not
// move the other's.
template <bool kWide, bool kConverts>
MIS_ALWAYS_INLINE void listRecords(LineRun& lines, std::span<const Data> records) {
  const Data* r = records.data();
  const Data* end = r + records.size();
  while (r != end) {
    ScreenLine& current = lines.next();
    // Prepared from the run's line, not from the copy, which stays out of
    // memory only while nothing is handed its address.
    GenderLabels labels = genderLabels(current);
    ScreenLine line = current;
#if defined(__GNUC__)
    // addAll chose this function by whether the lines convert; told so, the
    // compiler leaves the other kind's work out.
    if (line.converts() != kConverts) __builtin_unreachable();
#endif
    const char* limit = lines.limit();
    do {
      writeRecordLine<kWide>(line, *r++, labels);
    } while (r != end && line.endsBefore(limit));
    current = line;
  }
}

// Each kind in a function of its own (see listRecords).
template <bool kConverts>
[[gnu::noinline]] void listRecordsNarrow(LineRun& lines, std::span<const Data> records) {
  listRecords<false, kConverts>(lines, records);
}

#if MIS_WIDE_BYTES
// Built for the wider instruction set, with everything it calls that can be
// taken in.
template <bool kConverts>
[[MIS_WIDE_TARGET, gnu::flatten, gnu::noinline]] void listRecordsWide(
    LineRun& lines, std::span<const Data> records) {
  listRecords<true, kConverts>(lines, records);
}
#endif

}  // namespace

void RecordListing::addAll(std::span<const Data> records) {
  bool converts = lines_.converts();
#if MIS_WIDE_BYTES
  if (wide_) {
    if (converts) {
      listRecordsWide<true>(lines_, records);
    } else {
      listRecordsWide<false>(lines_, records);
    }
    return;
  }
#endif
  if (converts) {
    listRecordsNarrow<true>(lines_, records);
  } else {
    listRecordsNarrow<false>(lines_, records);
  }
}

}  // namespace mis
