// Records as a CSV roster, the form a spreadsheet keeps a class list in:
// UTF-8, a header line naming the columns, one row per record, CR LF line
// ends. The text fields are converted from and to GBK; the gender is 男 or
// 女. Reading a roster checks every field on its own and says what is wrong
// with it; which rows make up a roster, and what to tell the user, is up to
// the caller.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "records/gbk_utf8.h"
#include "records/record.h"

namespace mis {

enum class RosterColumn { Serial, Number, Name, Gender, Score };
inline constexpr int kRosterColumns = 5;

// `text` without the spaces a spreadsheet may keep around a word: ASCII
// spaces and tabs, full-width (U+3000) and no-break (U+00A0) spaces.
std::string_view rosterTrimmed(std::string_view text);
// Whether `text` is nothing but "?": what a spreadsheet saves for
// characters its encoding cannot hold.
bool onlyQuestionMarks(std::string_view text);

// The column's name in a header ("serial", "number", "name", "gender",
// "score").
std::string_view rosterColumnName(RosterColumn column);
// The column a header names, in English in any case ("Student ID" too) or
// in Chinese, simplified or traditional (序号, 学号, 姓名, 性别, 成绩 or 分数),
// with spaces around it; nullopt for any other name.
std::optional<RosterColumn> rosterColumn(std::string_view name);

// The header line a roster begins with, CR LF included.
inline constexpr std::string_view kRosterHeader = "serial,number,name,gender,score\r\n";

// A spreadsheet takes a cell that begins with =, a tab or a CR, or with +,
// - or @ before a number, a reference or an expression, as a formula (CSV
// injection); with an apostrophe before it, as text. A number or a name is
// written so, and read back exactly: a text whose apostrophes are followed
// by such a formula gets one apostrophe more, and loses one when read.
// "-Ann" and "@Lee" are names to a spreadsheet too and go out as they are.
std::string formulaGuarded(std::string_view text);
std::string_view withoutFormulaGuard(std::string_view text);

// Which of a record's text fields are no valid GBK: their bad bytes were
// written as "?".
struct RosterRowText {
  bool numberExact = true;
  bool nameExact = true;
};
RosterRowText appendRosterRow(std::string& out, const Data& record, const GbkUtf8& text);

// A text field of a roster (UTF-8) as record text. A control character
// (a line break, a tab, an escape) is refused, as the entry dialog, which
// reads words, never takes one: it would split the record's line.
struct RosterText {
  enum class Problem { None, Control, NotGbk, TooLong } problem = Problem::None;
  std::string gbk;   // the GBK text when there is no problem, or when it is too long
  char control = 0;  // the first control character
};
RosterText rosterText(std::string_view field, size_t width, const GbkUtf8& text);

// 男 or 女 (男生 or 女生), M or F, male or female, 1 or 0 (letters in any
// case): true for male; nullopt for anything else.
std::optional<bool> rosterGender(std::string_view field);
// A whole decimal number (a sign allowed): a score from kLowestScore to
// kHighestScore, as the entry dialog takes ("92.0" too); a serial that
// fits. Nullopt otherwise.
std::optional<int16_t> rosterScore(std::string_view field);
std::optional<int32_t> rosterSerial(std::string_view field);

}  // namespace mis
