#include "records/xlsx_writer.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <memory>
#include <new>
#include <string>

#include "platform/memory.h"
#include "records/roster.h"
#include "records/statistics.h"

namespace mis {

namespace {

constexpr std::string_view kMale = "\xE7\x94\xB7";    // 男 in UTF-8
constexpr std::string_view kFemale = "\xE5\xA5\xB3";  // 女 in UTF-8
// A sheet's rows, the header's included.
constexpr size_t kSheetRows = 1048576;
// More than libxlsxwriter and zlib take to close a workbook: an error while
// this much cannot be had is memory that ran out (libxlsxwriter tells a
// failed allocation in zlib only as a zip error).
constexpr size_t kWorkbookMemory = size_t{4} << 20;

// libxlsxwriter does not check every allocation: one that fails while it
// adds a worksheet (lxw_worksheet_new) or closes the workbook
// (lxw_new_attribute_str) is a crash. Each such step starts only where
// memory is to spare; where none is, the workbook is left as it is, and the
// program ends saying so.
void ensureRoom() {
  if (!memoryToSpare(kWorkbookMemory)) throw std::bad_alloc();
}

// The first of libxlsxwriter's errors; the calls after one still run, so
// that the workbook is always closed and its memory given back.
class Outcome {
 public:
  void check(lxw_error error) {
    if (error_ == LXW_NO_ERROR) error_ = error;
  }
  template <typename Object>
  Object* check(Object* made) {
    if (made == nullptr) check(LXW_ERROR_MEMORY_MALLOC_FAILED);
    return made;
  }
  bool ok() const { return error_ == LXW_NO_ERROR; }
  // Empty when all went well; throws bad_alloc where memory ran out.
  std::string error() const {
    if (ok()) return "";
    if (error_ == LXW_ERROR_MEMORY_MALLOC_FAILED || !memoryToSpare(kWorkbookMemory)) {
      throw std::bad_alloc();
    }
    return lxw_strerror(error_);
  }

 private:
  lxw_error error_ = LXW_NO_ERROR;
};

void writeRecords(lxw_workbook* book, lxw_format* bold, std::span<const Data> records,
                  const GbkUtf8& text, XlsxWritten& written, Outcome& outcome) {
  ensureRoom();
  lxw_worksheet* sheet = outcome.check(workbook_add_worksheet(book, "Records"));
  if (sheet == nullptr) return;
  // Columns as wide as their longest text: a GBK byte is about one
  // character's width (a Chinese character takes two of both).
  size_t widths[kRosterColumns];
  for (int column = 0; column < kRosterColumns; ++column) {
    std::string_view name = rosterColumnName(static_cast<RosterColumn>(column));
    widths[column] = name.size();
    outcome.check(worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(column),
                                         std::string(name).c_str(), bold));
  }
  worksheet_freeze_panes(sheet, 1, 0);
  for (size_t i = 0; i < records.size() && outcome.ok(); ++i) {
    const Data& record = records[i];
    auto row = static_cast<lxw_row_t>(i + 1);
    std::string serial = std::to_string(record.iSerial);
    widths[0] = std::max(widths[0], serial.size());
    outcome.check(worksheet_write_number(sheet, row, 0, record.iSerial, nullptr));
    auto textCell = [&](lxw_col_t column, std::string_view gbk, std::string_view field) {
      GbkUtf8::Converted utf8 = text.toUtf8(gbk);
      if (!utf8.exact) written.inexact.push_back({i, field});
      widths[column] = std::max(widths[column], gbk.size());
      outcome.check(worksheet_write_string(sheet, row, column, utf8.text.c_str(), nullptr));
    };
    textCell(1, fieldText(record.sStuNum), "number");
    textCell(2, fieldText(record.sStuName), "name");
    outcome.check(worksheet_write_string(
        sheet, row, 3, std::string(record.bGender ? kMale : kFemale).c_str(), nullptr));
    widths[4] = std::max(widths[4], std::to_string(record.siCScore).size());
    outcome.check(worksheet_write_number(sheet, row, 4, record.siCScore, nullptr));
  }
  for (int column = 0; column < kRosterColumns; ++column) {
    auto at = static_cast<lxw_col_t>(column);
    double width = static_cast<double>(std::max<size_t>(widths[column] + 2, 8));
    outcome.check(worksheet_set_column(sheet, at, at, width, nullptr));
  }
}

void writeStatistics(lxw_workbook* book, lxw_format* bold, std::span<const Data> records,
                     Outcome& outcome) {
  ScoreStatistics statistics;
  for (const Data& record : records) statistics.add(record.siCScore);
  ensureRoom();
  lxw_worksheet* sheet = outcome.check(workbook_add_worksheet(book, "Statistics"));
  lxw_format* hundredths = outcome.check(workbook_add_format(book));
  if (sheet == nullptr || hundredths == nullptr) return;
  format_set_num_format(hundredths, "0.00");
  outcome.check(worksheet_write_string(sheet, 0, 0, "score", bold));
  outcome.check(worksheet_write_string(sheet, 0, 1, "students", bold));
  for (int range = 0; range < ScoreStatistics::kRanges; ++range) {
    auto row = static_cast<lxw_row_t>(range + 1);
    std::string label = std::to_string(ScoreStatistics::lowest(range)) + " to " +
                        std::to_string(ScoreStatistics::highest(range));
    outcome.check(worksheet_write_string(sheet, row, 0, label.c_str(), nullptr));
    outcome.check(worksheet_write_number(sheet, row, 1,
                                         static_cast<double>(statistics.counts[range]), nullptr));
  }
  constexpr lxw_row_t kTotal = ScoreStatistics::kRanges + 1;
  outcome.check(worksheet_write_string(sheet, kTotal, 0, "total", bold));
  outcome.check(
      worksheet_write_number(sheet, kTotal, 1, static_cast<double>(statistics.records), nullptr));
  outcome.check(worksheet_write_string(sheet, kTotal + 1, 0, "average", bold));
  // No records, no average: the cell stays empty.
  if (statistics.records > 0) {
    outcome.check(worksheet_write_number(sheet, kTotal + 1, 1, statistics.average(), hundredths));
  }
  outcome.check(worksheet_set_column(sheet, 0, 1, 12, nullptr));

  ensureRoom();
  lxw_chart* chart = outcome.check(workbook_add_chart(book, LXW_CHART_COLUMN));
  if (chart == nullptr) return;
  lxw_chart_series* series =
      outcome.check(chart_add_series(chart, "=Statistics!$A$2:$A$11", "=Statistics!$B$2:$B$11"));
  if (series == nullptr) return;
  chart_title_set_name(chart, "Students by score");
  chart_legend_set_position(chart, LXW_CHART_LEGEND_NONE);
  chart_axis_set_name(chart->x_axis, "score");
  chart_axis_set_name(chart->y_axis, "students");
  // Whole students on the axis: steps of one where the counts are small.
  if (*std::max_element(statistics.counts, statistics.counts + ScoreStatistics::kRanges) <= 10) {
    chart_axis_set_major_unit(chart->y_axis, 1);
  }
  // Beside the table; the sheet prints one page wide, chart and all.
  lxw_chart_options place = {};
  place.x_offset = 16;
  place.x_scale = 1;
  place.y_scale = 1;
  outcome.check(worksheet_insert_chart_opt(sheet, 1, 2, chart, &place));
  worksheet_fit_to_pages(sheet, 1, 0);
}

}  // namespace

XlsxWritten writeXlsx(const std::string& path, std::span<const Data> records, const GbkUtf8& text) {
  XlsxWritten written;
  if (records.size() >= kSheetRows) {
    written.error = "more records than a sheet has rows (" + std::to_string(kSheetRows - 1) + ")";
    return written;
  }
  Outcome outcome;
  // Each row goes to libxlsxwriter's temporary file as it is written, its
  // text inline: a million records take 82 MB instead of 800 MB. The chart
  // then has no cached values; Excel and LibreOffice read its cells. The
  // temporary files go beside `path`, in the program's own folder.
  lxw_workbook_options options = {};
  options.constant_memory = LXW_TRUE;
  std::string tmpdir = path.substr(0, path.find_last_of("/\\") + 1);
  if (tmpdir.empty()) tmpdir = ".";
  options.tmpdir = tmpdir.data();
  ensureRoom();
  lxw_workbook* book = outcome.check(workbook_new_opt(path.c_str(), &options));
  if (book == nullptr) {
    written.error = outcome.error();
    return written;
  }
  lxw_format* bold = outcome.check(workbook_add_format(book));
  if (bold != nullptr) {
    format_set_bold(bold);
    writeRecords(book, bold, records, text, written, outcome);
    writeStatistics(book, bold, records, outcome);
  }
  ensureRoom();
  outcome.check(workbook_close(book));
  written.error = outcome.error();
  return written;
}

}  // namespace mis
