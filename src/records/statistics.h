// How the statistics count scores: ten ranges of ten points and the average.
// The Student List's statistics and `mis stats` both count with this, so the
// two never disagree.
#pragma once

#include <cstdint>

namespace mis {

struct ScoreStatistics {
  static constexpr int kRanges = 10;

  // The range of a score: (score - 1) / 10, truncated toward zero, so 0 to 10
  // count in the first range, 11 to 20 in the second and 91 to 100 in the
  // last. A score above 100 counts in the last, one below -8 in the first.
  static int rangeOf(int16_t score) {
    int range = (score - 1) / 10;
    return range < 0 ? 0 : range >= kRanges ? kRanges - 1 : range;
  }
  // The scores a range is named by: 1 to 10, 11 to 20, ... 91 to 100.
  static int lowest(int range) { return 10 * range + 1; }
  static int highest(int range) { return 10 * range + 10; }

  // Every score counts in the sum and the average, clamped or not.
  void add(int16_t score) {
    ++counts[rangeOf(score)];
    sum += score;
    ++records;
  }
  double average() const { return static_cast<double>(sum) / static_cast<double>(records); }

  int64_t counts[kRanges] = {};
  int64_t sum = 0;
  int64_t records = 0;
};

}  // namespace mis
