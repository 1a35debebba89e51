#include "dialogs/screen.h"

namespace mis {

void printRecordLine(Console& console, const Data& record) {
  ScreenLine line = console.startLine(kRecordLineMax);
  writeRecordLine(line, record, genderLabels(line));
  console.endLine(line);
}

namespace {

// How many records a converting listing writes at a time: it goes on the
// way the names of the last run mixed.
constexpr size_t kMixedRun = LaterTexts::kMost;
// The runs listed line by line after names that did not fit their room.
constexpr unsigned kPauseAfterMisfit = 16;

// 1 for a name of GBK text (or a byte that may begin one), else 0.
size_t gbkName(const Data& record) { return static_cast<unsigned char>(record.sStuName[0]) >> 7; }

// The lines of [r, stop) one at a time, until a line ends at `limit`;
// returns how many of their names were GBK text, for namesMix().
template <bool kWide>
MIS_ALWAYS_INLINE size_t listLineByLine(ScreenLine& line, const Data*& r, const Data* stop,
                                        const char* limit, const GenderLabels& labels) {
  size_t gbk = 0;
  do {
    gbk += gbkName(*r);
    writeRecordLine<kWide>(line, *r++, labels);
  } while (r != stop && line.endsBefore(limit));
  return gbk;
}

// Where a run of mixed names leaves a listing: the line, the next record,
// and how many of the names were GBK text.
struct Listed {
  ScreenLine line;
  const Data* next;
  size_t gbk;
};

// Lines of records whose ASCII and GBK names mix, on a converting line: each
// line is written at once but for a GBK name, which is written into the room
// left for it once the run's lines are (ScreenLine::adjacentFieldsLater). When
// a name does not fit (a character shown in other than three bytes, or seen
// for the first time), the run is written again line by line, and so are the
// next few.
template <bool kWide>
MIS_ALWAYS_INLINE Listed listMixed(ScreenLine line, const Data* r, const Data* stop,
                                   const char* limit, const GenderLabels& labels, unsigned& pause) {
  const Data* first = r;
  const ScreenLine start = line;
  LaterTexts later;
  LaterNote note(later);
  do {
    writeRecordLine<kWide>(line, *r++, labels, &note);
  } while (r != stop && line.endsBefore(limit));
  if (line.fillLater(later, note, kColumnSeparator)) {
    return {line, r, note.count(later)};
  }
  pause = kPauseAfterMisfit;
  stop = r;
  r = first;
  line = start;
  // Lines that convert another way may be longer: the limit may end the run
  // sooner this time.
  size_t gbk = listLineByLine<kWide>(line, r, stop, limit, labels);
  return {line, r, gbk};
}

// Each kind in a function of its own, out of the loop that calls it, whose
// registers it would take.
[[gnu::noinline]] Listed listMixedNarrow(ScreenLine line, const Data* r, const Data* stop,
                                         const char* limit, const GenderLabels& labels,
                                         unsigned& pause) {
  return listMixed<false>(line, r, stop, limit, labels, pause);
}

#if MIS_WIDE_BYTES
[[MIS_WIDE_TARGET, gnu::flatten, gnu::noinline]] Listed listMixedWide(
    ScreenLine line, const Data* r, const Data* stop, const char* limit, const GenderLabels& labels,
    unsigned& pause) {
  return listMixed<true>(line, r, stop, limit, labels, pause);
}
#endif

// Whether `gbk` GBK names among `seen` mix with the ASCII ones so much that
// a branch between the two kinds would be guessed wrong more often than
// leaving room for the GBK ones costs.
bool namesMix(size_t gbk, size_t seen) { return std::min(gbk, seen - gbk) * 8 > seen; }

// The lines of `records` in `lines`: a run of lines at a time, between two
// points where the console's block may be full, written through a copy of
// the line that the compiler keeps in registers. Built once for lines that
// convert and once for lines that do not, each in a function of its own, so
// that each leaves out the other kind's work and the code of one does not
// move the other's. Lines that convert go kMixedRun records at a time, line
// by line while the names are nearly all of one kind, and through
// listMixed() while the last run's mixed.
template <bool kWide, bool kConverts>
MIS_ALWAYS_INLINE void listRecords(LineRun& lines, std::span<const Data> records,
                                   NameGuess& guess) {
  const Data* r = records.data();
  const Data* end = r + records.size();
  bool& mixed = guess.mixed;
  unsigned& pause = guess.pause;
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
    if constexpr (kConverts) {
      do {
        const Data* first = r;
        const Data* stop = end - r > static_cast<ptrdiff_t>(kMixedRun) ? r + kMixedRun : end;
        if (pause == 0 && mixed) {
#if MIS_WIDE_BYTES
          Listed listed = kWide ? listMixedWide(line, r, stop, limit, labels, pause)
                                : listMixedNarrow(line, r, stop, limit, labels, pause);
#else
          Listed listed = listMixedNarrow(line, r, stop, limit, labels, pause);
#endif
          line = listed.line;
          r = listed.next;
          mixed = namesMix(listed.gbk, static_cast<size_t>(r - first));
          continue;
        }
        if (pause != 0) --pause;
        size_t gbk = listLineByLine<kWide>(line, r, stop, limit, labels);
        mixed = namesMix(gbk, static_cast<size_t>(r - first));
      } while (r != end && line.endsBefore(limit));
    } else {
      do {
        writeRecordLine<kWide>(line, *r++, labels);
      } while (r != end && line.endsBefore(limit));
    }
    current = line;
  }
}

// Each kind in a function of its own (see listRecords).
template <bool kConverts>
[[gnu::noinline]] void listRecordsNarrow(LineRun& lines, std::span<const Data> records,
                                         NameGuess& guess) {
  listRecords<false, kConverts>(lines, records, guess);
}

#if MIS_WIDE_BYTES
// Built for the wider instruction set, with everything it calls that can be
// taken in.
template <bool kConverts>
[[MIS_WIDE_TARGET, gnu::flatten, gnu::noinline]] void listRecordsWide(LineRun& lines,
                                                                      std::span<const Data> records,
                                                                      NameGuess& guess) {
  listRecords<true, kConverts>(lines, records, guess);
}
#endif

}  // namespace

void RecordListing::addAll(std::span<const Data> records) {
  bool converts = lines_.converts();
#if MIS_WIDE_BYTES
  if (wide_) {
    if (converts) {
      listRecordsWide<true>(lines_, records, guess_);
    } else {
      listRecordsWide<false>(lines_, records, guess_);
    }
    return;
  }
#endif
  if (converts) {
    listRecordsNarrow<true>(lines_, records, guess_);
  } else {
    listRecordsNarrow<false>(lines_, records, guess_);
  }
}

}  // namespace mis
