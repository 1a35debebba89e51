// Search, score search and statistics, on both stores.
#include <gtest/gtest.h>

#include <cstring>

#include "support/fixture.h"

namespace mis::test {
namespace {

using datagen::record;

// The values overlap on purpose: "Ann" is the name of two records, and "S003" is both a name and a
// later record's number, so a search that takes the wrong match shows a different line. The scores
// fall from 90 to 60, so a listing in file order cannot pass for one sorted upwards.
const std::vector<Data> kRecords = {
    record(1, "S001", "Ann", false, 90),
    record(2, "S002", "S003", true, 85),
    record(3, "S003", "Cy", true, 70),
    record(4, "S004", "Ann", false, 60),
};

TEST(Search, FindsTheFirstMatchByNumberOrName) {
  Fixture f(kRecords);
  struct Case {
    std::string word;
    std::string shown;
  };
  // The misses pin an exact match: "ann" differs only in case, "S00" is a mere prefix, and the
  // last word starts with a stored number but runs on past it.
  const Case cases[] = {
      {"S004", line(4, "S004", "Ann", false, 60)},
      {"Ann", line(1, "S001", "Ann", false, 90)},  // first of two
      // The number of record 3 is the name of the earlier record 2.
      {"S003", line(2, "S002", "S003", true, 85)},
      {"ann", "\aERR: Data not found.\n"},
      {"S00", "\aERR: Data not found.\n"},
      {"S0011234567890", "\aERR: Data not found.\n"},
  };
  for (Structure st : kBothStructures) {
    for (const Case& c : cases) {
      // The text after the blank must be dropped; were it left over, it would be taken as the next
      // answer and change the output compared below.
      Driven d = f.run(st, "1\n1\n" + c.word + " ignored\n5\n4\n");
      EXPECT_EQ(d.status, 0);
      EXPECT_EQ(d.out, studentListText() + "Please input the student number or student name\n" +
                           c.shown + studentListText() + mainMenuText())
          << name(st) << " " << c.word;
      EXPECT_EQ(d.pauses, 1);
    }
  }
}

// A field's text ends at its first zero byte or at its full width; a word
// matches that text whole, whatever lies after the zero byte.
TEST(Search, MatchesTheFieldTextExactly) {
  // Filling both fields to their full width leaves no zero byte, so reading one as a C string
  // would run on beyond it.
  Data full = record(1, "", "", true, 50);
  std::memset(full.sStuNum, 'N', sizeof full.sStuNum);
  std::memset(full.sStuName, 'M', sizeof full.sStuName);
  Data junk = record(2, "S001", "Li", false, 60);
  // "S001" takes bytes 0 to 3 and its zero byte is at 4, so the junk starts at 5.
  std::memcpy(junk.sStuNum + 5, "xy", 2);  // bytes after the zero byte
  Fixture f({full, junk});
  const std::string fullLine = "1\tNNNNNNNNNNN\tMMMMMMMMMM\t\xC4\xD0\t50\n";
  const std::string notFound = "\aERR: Data not found.\n";
  struct Case {
    std::string word;
    std::string shown;
  };
  // The number field holds 11 bytes, so 10 and 12 N's both miss. The explicit lengths keep the
  // zero bytes in the last two words; a plain literal would end at the first one.
  const Case cases[] = {
      {"NNNNNNNNNNN", fullLine},
      {"MMMMMMMMMM", fullLine},
      {"NNNNNNNNNN", notFound},
      {"NNNNNNNNNNNN", notFound},
      {"S001", line(2, "S001", "Li", false, 60)},
      {std::string("S001\0xy", 7), notFound},
      {std::string("Li\0", 3), notFound},
  };
  for (Structure st : kBothStructures) {
    for (const Case& c : cases) {
      Driven d = f.run(st, "1\n1\n" + c.word + "\n5\n4\n");
      EXPECT_EQ(d.out, studentListText() + "Please input the student number or student name\n" +
                           c.shown + studentListText() + mainMenuText())
          << name(st) << " " << c.word;
    }
  }
}

TEST(SearchByScore, RangesAndErrors) {
  Fixture f(kRecords);
  const std::string ask = "Input the beginning score:\nInput the ending score:\n";
  struct Case {
    std::string answers;
    std::string shown;
  };
  // Both bounds are inclusive, and matches keep file order. In "-1000 5" the 5 is dropped: taken
  // as the ending score, it would leave no match. A reversed range is reported only after both
  // answers, a bad first score before the second is asked for.
  const Case cases[] = {
      {"60\n85\n", ask + line(2, "S002", "S003", true, 85) + line(3, "S003", "Cy", true, 70) +
                       line(4, "S004", "Ann", false, 60) + "Total: 3"},
      {"60\n60\n", ask + line(4, "S004", "Ann", false, 60) + "Total: 1"},
      {"-1000 5\n1000\n", ask + line(1, "S001", "Ann", false, 90) +
                              line(2, "S002", "S003", true, 85) + line(3, "S003", "Cy", true, 70) +
                              line(4, "S004", "Ann", false, 60) + "Total: 4"},
      {"91\n100\n", ask + "\aERR: Data not found.\n"},
      {"80\n70\n", ask + "\aERR: begin is greater than end\n"},
      {"x\n", "Input the beginning score:\n" + kError},
      {"1\nx\n", ask + kError},
  };
  for (Structure st : kBothStructures) {
    for (const Case& c : cases) {
      Driven d = f.run(st, "1\n2\n" + c.answers + "5\n4\n");
      EXPECT_EQ(d.status, 0);
      EXPECT_EQ(d.out, studentListText() + c.shown + studentListText() + mainMenuText())
          << name(st) << " " << c.answers;
      EXPECT_EQ(d.pauses, 1) << name(st) << " " << c.answers;
    }
  }
}

// `counts` needs at least ten entries, since the index is not checked. Entry 0 is labelled "1 to
// 10" and entry 9 "91 to 100".
std::string buckets(const std::vector<int>& counts) {
  std::string text;
  for (int i = 0; i < 10; ++i) {
    text += std::to_string(10 * i + 1) + " to " + std::to_string(10 * i + 10) + ": " +
            std::to_string(counts[static_cast<size_t>(i)]) + "\n";
  }
  return text;
}

TEST(Statistics, BucketsAndAverage) {
  struct Case {
    std::vector<int16_t> scores;
    std::string shown;
  };
  // Averages are rounded to two decimals: 245 / 3 gives 81.67, and the out-of-range scores sum to
  // 86, so 86 / 5 gives 17.20. With no records the ten zero lines still appear, and the error
  // replaces the average.
  const Case cases[] = {
      {{90, 85, 70}, buckets({0, 0, 0, 0, 0, 0, 1, 0, 2, 0}) + "Average: 81.67\n"},
      // Edges of the buckets: 0 and 10 in the first, 11 in the second, 100 in the last.
      {{0, 10, 11, 100}, buckets({2, 1, 0, 0, 0, 0, 0, 0, 0, 1}) + "Average: 30.25\n"},
      // Scores from a file beyond the range count in the end buckets and the average.
      {{-5, -9, -32768, 101, 32767}, buckets({3, 0, 0, 0, 0, 0, 0, 0, 0, 2}) + "Average: 17.20\n"},
      {{}, buckets({0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) + "\aERR: Data not found.\n"},
  };
  for (const Case& c : cases) {
    std::vector<Data> records;
    for (int16_t s : c.scores) records.push_back(record(1, "N", "n", true, s));
    Fixture f(records);
    for (Structure st : kBothStructures) {
      Driven d = f.run(st, "1\n3\n5\n4\n");
      EXPECT_EQ(d.out, studentListText() + c.shown + studentListText() + mainMenuText())
          << name(st);
      EXPECT_EQ(d.pauses, 1);
    }
  }
}

// The sum is 70000 * 32767 = 2293690000, more than a signed 32-bit integer holds, and the count
// itself does not fit in 16 bits.
TEST(Statistics, LargeSumsDoNotOverflow) {
  std::vector<Data> records(70000, record(1, "N", "n", true, 32767));
  Fixture f(records);
  Driven d = f.run(Structure::Linked, "1\n3\n5\n4\n");
  EXPECT_NE(d.out.find("91 to 100: 70000\nAverage: 32767.00\n"), std::string::npos);
}

}  // namespace
}  // namespace mis::test
