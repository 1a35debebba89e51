// The read-only queries of the Student List, written once for both stores:
// search by number or name, search by score range, statistics.
//
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "console/console.h"
#include "dialogs/messages.h"
#include "dialogs/screen.h"
#include "records/record.h"
#include "records/statistics.h"
#include "stores/store.h"

namespace mis {

// Shows one record at most: the first in the store's order whose number or name equals the word,
// so later duplicates stay unseen.
template <Store S>
void searchRecords(Console& console, const S& store) {
  Answer word;
  for (;;) {
    console.lineDiscard();
    console.printLine("Please input the student number or student name");
    // A word that cannot be record text, or not held, is a wrong answer,
    // asked again.
    if ((word = console.readRecordText())) break;
    console.printLine(answerError(word.error));
  }
  // Read after the walk has ended, so forEach must pass records that outlive the callback.
  const Data* found = nullptr;
  store.forEach([&](const Data& record) {
    if (fieldEquals(record.sStuNum, word.text) || fieldEquals(record.sStuName, word.text)) {
      found = &record;
      return false;
    }
    return true;
  });
  if (found != nullptr) {
    printRecordLine(console, *found);
  } else {
    console.printLine(kDataNotFound);
  }
  console.keyPause();
}

// A bound that cannot be read gives up the search instead of being asked again. Matches are
// printed during the walk, in the store's order.
template <Store S>
void searchByScore(Console& console, const S& store) {
  auto askScore = [&](std::string_view question) {
    console.lineDiscard();
    console.printLine(question);
    std::optional<int32_t> score = console.readNumber();
    if (!score) {
      console.printLine(kInputError);
      console.keyPause();
    }
    return score;
  };
  std::optional<int32_t> begin = askScore("Input the beginning score:");
  if (!begin) return;
  std::optional<int32_t> end = askScore("Input the ending score:");
  if (!end) return;
  // Equal bounds pass, since both ends are inclusive: 60 and 60 finds the scores of exactly 60.
  if (*begin > *end) {
    console.printLine("\aERR: begin is greater than end");
    console.keyPause();
    return;
  }
  int64_t find = 0;
  store.forEach([&](const Data& record) {
    if (record.siCScore >= *begin && record.siCScore <= *end) {
      printRecordLine(console, record);
      ++find;
    }
    return true;
  });
  if (find > 0) {
    console.print("Total: ");
    console.printNumber(find);
  } else {
    console.printLine(kDataNotFound);
  }
  console.keyPause();
}

// The ten ranges with their counts, then the average.
template <Store S>
void showStatistics(Console& console, const S& store) {
  // One pass gathers counts and average together, so both describe the same records.
  ScoreStatistics statistics;
  store.forEach([&](const Data& record) {
    statistics.add(record.siCScore);
    return true;
  });
  for (int i = 0; i < ScoreStatistics::kRanges; ++i) {
    console.printNumber(ScoreStatistics::lowest(i));
    console.print(" to ");
    console.printNumber(ScoreStatistics::highest(i));
    console.print(": ");
    console.printNumber(statistics.counts[i]);
    console.print("\n");
  }
  // With an empty store the ranges above are still printed; only the average, which needs a
  // record, gives way to the error line.
  if (statistics.records == 0) {
    console.printLine(kDataNotFound);
  } else {
    char line[64];
    // The result serves as the length, and snprintf returns the full length even when it cuts the
    // text, so the line must fit. An average within 32 bits takes up to 14 characters, as in
    // -2147483648.00, which makes 24 with the label and line end.
    int n = std::snprintf(line, sizeof line, "Average: %.2f\n", statistics.average());
    console.print(std::string_view(line, static_cast<size_t>(n)));
  }
  console.keyPause();
}

}  // namespace mis
