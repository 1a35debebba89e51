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
#include "stores/store.h"

namespace mis {

template <Store S>
void searchRecords(Console& console, const S& store) {
  Answer word;
  for (;;) {
    console.lineDiscard();
    console.printLine("Please input the student number or student name");
    // A word that cannot be record text, or not held, is a wrong answer,
    // asked again.
    if ((word = console.readRecordText())) break;
    console.errorLine(answerError(word.error));
  }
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
    console.errorLine(kDataNotFound);
  }
  console.keyPause();
}

template <Store S>
void searchByScore(Console& console, const S& store) {
  auto askScore = [&](std::string_view question) {
    console.lineDiscard();
    console.printLine(question);
    std::optional<int32_t> score = console.readNumber();
    if (!score) {
      console.errorLine(kInputError);
      console.keyPause();
    }
    return score;
  };
  std::optional<int32_t> begin = askScore("Input the beginning score:");
  if (!begin) return;
  std::optional<int32_t> end = askScore("Input the ending score:");
  if (!end) return;
  if (*begin > *end) {
    console.errorLine("\aERR: begin is greater than end");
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
    console.errorLine(kDataNotFound);
  }
  console.keyPause();
}

// Ten buckets of ten points; a score above 100 counts in the last, one below
// -8 in the first, and every score counts in the average.
template <Store S>
void showStatistics(Console& console, const S& store) {
  int64_t score[10] = {};
  int64_t sum = 0;
  int64_t t = 0;
  store.forEach([&](const Data& record) {
    int bucket = (record.siCScore - 1) / 10;
    bucket = bucket < 0 ? 0 : bucket > 9 ? 9 : bucket;
    ++score[bucket];
    sum += record.siCScore;
    ++t;
    return true;
  });
  for (int i = 0; i < 10; ++i) {
    console.printNumber(10 * i + 1);
    console.print(" to ");
    console.printNumber(10 * i + 10);
    console.print(": ");
    console.printNumber(score[i]);
    console.print("\n");
  }
  if (t == 0) {
    console.errorLine(kDataNotFound);
  } else {
    char line[64];
    int n = std::snprintf(line, sizeof line, "Average: %.2f\n",
                          static_cast<double>(sum) / static_cast<double>(t));
    console.print(std::string_view(line, static_cast<size_t>(n)));
  }
  console.keyPause();
}

}  // namespace mis
