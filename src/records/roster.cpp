#include "records/roster.h"

#include <charconv>

#include "console/utf8.h"
#include "records/csv.h"

namespace mis {

namespace {

constexpr std::string_view kColumnNames[kRosterColumns] = {"serial", "number", "name", "gender",
                                                           "score"};
// The names Chinese sheets give the columns, in UTF-8, simplified and
// traditional: 序号 (序號), 学号 (學號), 姓名, 性别 (性別), and 成绩 (成績) or
// 分数 (分數) for the score; and English names Excel templates use.
constexpr struct {
  std::string_view name;
  RosterColumn column;
} kOtherNames[] = {
    {"\xE5\xBA\x8F\xE5\x8F\xB7", RosterColumn::Serial},
    {"\xE5\xBA\x8F\xE8\x99\x9F", RosterColumn::Serial},
    {"\xE5\xAD\xA6\xE5\x8F\xB7", RosterColumn::Number},
    {"\xE5\xAD\xB8\xE8\x99\x9F", RosterColumn::Number},
    {"student id", RosterColumn::Number},
    {"student number", RosterColumn::Number},
    {"\xE5\xA7\x93\xE5\x90\x8D", RosterColumn::Name},
    {"\xE6\x80\xA7\xE5\x88\xAB", RosterColumn::Gender},
    {"\xE6\x80\xA7\xE5\x88\xA5", RosterColumn::Gender},
    {"\xE6\x88\x90\xE7\xBB\xA9", RosterColumn::Score},
    {"\xE6\x88\x90\xE7\xB8\xBE", RosterColumn::Score},
    {"\xE5\x88\x86\xE6\x95\xB0", RosterColumn::Score},
    {"\xE5\x88\x86\xE6\x95\xB8", RosterColumn::Score},
};
constexpr std::string_view kMale = "\xE7\x94\xB7";              // 男 in UTF-8
constexpr std::string_view kFemale = "\xE5\xA5\xB3";            // 女 in UTF-8
constexpr std::string_view kBoy = "\xE7\x94\xB7\xE7\x94\x9F";   // 男生
constexpr std::string_view kGirl = "\xE5\xA5\xB3\xE7\x94\x9F";  // 女生

// The spaces a spreadsheet cell may keep around a word: ASCII's, the tab,
// the full-width space Chinese input methods type (U+3000) and the
// no-break space (U+00A0), in UTF-8.
constexpr std::string_view kSpaces[] = {" ", "\t", "\xE3\x80\x80", "\xC2\xA0"};

template <typename Integer>
std::optional<Integer> wholeNumber(std::string_view field) {
  field = rosterTrimmed(field);
  // from_chars takes a minus but no plus; a plus takes no second sign.
  if (field.starts_with('+')) {
    field.remove_prefix(1);
    if (field.starts_with('-')) return std::nullopt;
  }
  Integer value;
  auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  if (error != std::errc() || end != field.data() + field.size()) return std::nullopt;
  return value;
}

// A word a formula could only name, never compute: letters (ASCII, or any
// character beyond it, as Chinese names have), spaces and dots, without a
// digit, an operator, a bracket or a quote, and none of the words a
// spreadsheet knows by themselves (TRUE and FALSE, R and C of its R1C1
// references).
bool plainWord(std::string_view rest) {
  bool letters = false;
  for (char c : rest) {
    auto byte = static_cast<unsigned char>(c);
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || byte >= 0x80;
    if (!letter && c != ' ' && c != '.') return false;
    letters = letters || letter;
  }
  std::string upper;
  for (char c : rest) upper.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  for (std::string_view known : {"TRUE", "FALSE", "R", "C", "RC"}) {
    if (upper == known) return false;
  }
  return letters;
}

// Whether a spreadsheet opening the CSV would compute the text after any
// leading apostrophes instead of showing it. OWASP's advice against CSV
// injection guards every cell that begins with =, +, -, @, a tab or a CR;
// of those, a tab, a CR and = always begin a formula, but +, - and @ only
// compute something when a number, a reference, an operator or a call
// follows them. Followed by a plain word ("-Ann", "@Lee") a spreadsheet
// shows the text, or at worst an error for a name it does not know, so
// those go out as they are and no apostrophe shows in the cell.
bool startsLikeFormula(std::string_view text) {
  size_t first = text.find_first_not_of('\'');
  if (first == std::string_view::npos) return false;
  switch (text[first]) {
    case '=':
    case '\t':
    case '\r':
      return true;
    case '+':
    case '-':
    case '@':
      return !plainWord(text.substr(first + 1));
    default:
      return false;
  }
}

}  // namespace

std::string_view rosterTrimmed(std::string_view text) {
  // The length of the space at the front or the back of `text`, 0 for none.
  auto spaceAt = [&](bool front) -> size_t {
    for (std::string_view space : kSpaces) {
      if (front ? text.starts_with(space) : text.ends_with(space)) return space.size();
    }
    return 0;
  };
  while (size_t length = spaceAt(true)) text.remove_prefix(length);
  while (size_t length = spaceAt(false)) text.remove_suffix(length);
  return text;
}

bool onlyQuestionMarks(std::string_view text) {
  return !text.empty() && text.find_first_not_of('?') == std::string_view::npos;
}

std::string formulaGuarded(std::string_view text) {
  return startsLikeFormula(text) ? "'" + std::string(text) : std::string(text);
}

std::string_view withoutFormulaGuard(std::string_view text) {
  if (text.starts_with('\'') && startsLikeFormula(text)) text.remove_prefix(1);
  return text;
}

std::string_view rosterColumnName(RosterColumn column) {
  return kColumnNames[static_cast<int>(column)];
}

std::optional<RosterColumn> rosterColumn(std::string_view name) {
  name = rosterTrimmed(name);
  for (int i = 0; i < kRosterColumns; ++i) {
    if (equalsIgnoringCase(name, kColumnNames[i])) return static_cast<RosterColumn>(i);
  }
  for (const auto& other : kOtherNames) {
    if (equalsIgnoringCase(name, other.name)) return other.column;
  }
  return std::nullopt;
}

RosterRowText appendRosterRow(std::string& out, const Data& record, const GbkUtf8& text) {
  char digits[16];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, record.iSerial).ptr);
  out.push_back(',');
  GbkUtf8::Converted number = text.toUtf8(fieldText(record.sStuNum));
  appendCsvField(out, formulaGuarded(number.text));
  out.push_back(',');
  GbkUtf8::Converted name = text.toUtf8(fieldText(record.sStuName));
  appendCsvField(out, formulaGuarded(name.text));
  out.push_back(',');
  out.append(record.bGender ? kMale : kFemale);
  out.push_back(',');
  out.append(digits, std::to_chars(digits, digits + sizeof digits, record.siCScore).ptr);
  out.append(kCsvLineEnd);
  return {number.exact, name.exact};
}

RosterText rosterText(std::string_view field, size_t width, const GbkUtf8& text) {
  using Problem = RosterText::Problem;
  for (char c : field) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return {Problem::Control, {}, c};
  }
  std::optional<std::string> gbk = text.toGbk(field);
  if (!gbk) return {Problem::NotGbk, {}};
  if (gbk->size() > width) return {Problem::TooLong, std::move(*gbk)};
  return {Problem::None, std::move(*gbk)};
}

std::optional<bool> rosterGender(std::string_view field) {
  field = rosterTrimmed(field);
  for (std::string_view male :
       {kMale, kBoy, std::string_view("m"), std::string_view("male"), std::string_view("1")}) {
    if (equalsIgnoringCase(field, male)) return true;
  }
  for (std::string_view female :
       {kFemale, kGirl, std::string_view("f"), std::string_view("female"), std::string_view("0")}) {
    if (equalsIgnoringCase(field, female)) return false;
  }
  return std::nullopt;
}

std::optional<int16_t> rosterScore(std::string_view field) {
  // A column formatted with decimals saves 92 as "92.0".
  field = rosterTrimmed(field);
  if (size_t point = field.find('.');
      point != std::string_view::npos && point + 1 < field.size() &&
      field.find_first_not_of('0', point + 1) == std::string_view::npos) {
    field = field.substr(0, point);
  }
  std::optional<int16_t> score = wholeNumber<int16_t>(field);
  if (score && (*score < kLowestScore || *score > kHighestScore)) return std::nullopt;
  return score;
}

std::optional<int32_t> rosterSerial(std::string_view field) { return wholeNumber<int32_t>(field); }

}  // namespace mis
