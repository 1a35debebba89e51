// `mis list` and `mis stats`: a data file's records as the dialog shows
// them, and its scores counted in ranges. Both write GBK text to the screen
// view of standard output, which converts it for the terminal.
#include <algorithm>
#include <cstdio>
#include <string>

#include "commands/command.h"
#include "console/codepage.h"
#include "console/terminal_text.h"
#include "records/statistics.h"

namespace mis {

int listRecords(const Call& call, const CommandIo& io) {
  constexpr size_t kBlock = 1 << 16;
  ShownAs as = recordTextShown(gbkConversionOf(io.screen) != nullptr, io.foreignTerminal);
  std::string block;
  block.reserve(kBlock + kRecordLineMax);
  int64_t total = 0;
  bool read = forEachRecord(call.operands[0], io, [&](const Data& record) {
    char line[kRecordLineMax];
    block.append(line, formatScreenLine(record, line, as));
    ++total;
    if (block.size() >= kBlock) {
      io.screen.write(block);
      block.clear();
    }
  });
  if (read) block += "Total: " + std::to_string(total) + "\n";
  io.screen.write(block);
  return read ? kDone : kFailed;
}

int showStats(const Call& call, const CommandIo& io) {
  ScoreStatistics statistics;
  if (!forEachRecord(call.operands[0], io,
                     [&](const Data& record) { statistics.add(record.siCScore); })) {
    return kFailed;
  }
  if (statistics.records == 0) {
    io.screen.write("No records.\n");
    return kDone;
  }
  constexpr int64_t kBarWidth = 40;
  // The bar's character: GBK's full block, which the screen converts.
  std::string_view cell = io.blocks ? "\xA8\x80" : "#";
  int64_t largest =
      *std::max_element(statistics.counts, statistics.counts + ScoreStatistics::kRanges);
  int digits = static_cast<int>(std::to_string(largest).size());
  std::string text;
  for (int i = 0; i < ScoreStatistics::kRanges; ++i) {
    int64_t count = statistics.counts[i];
    char line[64];
    int n = std::snprintf(line, sizeof line, "%3d to %3d: %*lld", ScoreStatistics::lowest(i),
                          ScoreStatistics::highest(i), digits, static_cast<long long>(count));
    text.append(line, static_cast<size_t>(n));
    // Rounded to the nearest cell; a range with any score shows at least one.
    int64_t cells =
        count == 0 ? 0 : std::max<int64_t>(1, (count * kBarWidth + largest / 2) / largest);
    if (cells > 0) text += ' ';
    for (int64_t c = 0; c < cells; ++c) text += cell;
    text += '\n';
  }
  char line[64];
  int n = std::snprintf(line, sizeof line, "Average: %.2f\n", statistics.average());
  text.append(line, static_cast<size_t>(n));
  io.screen.write(text);
  return kDone;
}

}  // namespace mis
