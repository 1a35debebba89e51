#include "records/sheet_text.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "console/utf8.h"

namespace mis {

namespace {

void appendUtf8(std::string& out, uint32_t c) {
  auto put = [&](uint32_t byte) { out.push_back(static_cast<char>(byte)); };
  if (c < 0x80) {
    put(c);
  } else if (c < 0x800) {
    put(0xC0 | c >> 6);
    put(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    put(0xE0 | c >> 12);
    put(0x80 | (c >> 6 & 0x3F));
    put(0x80 | (c & 0x3F));
  } else {
    put(0xF0 | c >> 18);
    put(0x80 | (c >> 12 & 0x3F));
    put(0x80 | (c >> 6 & 0x3F));
    put(0x80 | (c & 0x3F));
  }
}

// The units after the byte-order mark; a surrogate without its other half,
// or a last byte without its pair, spoils its line.
void decodeUtf16(std::string_view bytes, bool bigEndian, SheetText& sheet) {
  size_t count = bytes.size() / 2;
  auto unit = [&](size_t i) {
    auto first = static_cast<unsigned char>(bytes[2 * i]);
    auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
    return bigEndian ? uint32_t{first} << 8 | second : uint32_t{second} << 8 | first;
  };
  auto between = [](uint32_t c, uint32_t low, uint32_t high) { return c >= low && c <= high; };
  size_t line = 1;
  auto spoil = [&] {
    if (sheet.badLines.empty() || sheet.badLines.back().line != line) {
      sheet.badLines.push_back({line, std::nullopt, {}});
    }
  };
  for (size_t i = 0; i < count; ++i) {
    uint32_t c = unit(i);
    if (between(c, 0xD800, 0xDBFF) && i + 1 < count && between(unit(i + 1), 0xDC00, 0xDFFF)) {
      c = 0x10000 + ((c - 0xD800) << 10) + (unit(++i) - 0xDC00);
    } else if (between(c, 0xD800, 0xDFFF)) {
      spoil();
      continue;
    }
    appendUtf8(sheet.utf8, c);
    if (c == '\n' || (c == '\r' && (i + 1 == count || unit(i + 1) != '\n'))) ++line;
  }
  if (bytes.size() % 2 != 0) spoil();
}

// The code points of valid UTF-8 text.
std::vector<uint32_t> codePoints(std::string_view utf8) {
  std::vector<uint32_t> points;
  while (!utf8.empty()) {
    size_t length = utf8CharLength(utf8);
    if (length == 0) length = 1;  // not met: the text is checked before
    auto lead = static_cast<unsigned char>(utf8[0]);
    uint32_t c = length == 1 ? lead : lead & (0x7Fu >> length);
    for (size_t i = 1; i < length; ++i) c = c << 6 | (static_cast<unsigned char>(utf8[i]) & 0x3Fu);
    points.push_back(c);
    utf8.remove_prefix(length);
  }
  return points;
}

bool between(uint32_t c, uint32_t low, uint32_t high) { return c >= low && c <= high; }

// Letters of Latin names: ASCII, Latin-1's, Latin Extended-A and -B, and
// Latin Extended Additional (Vietnamese).
bool isLatinLetter(uint32_t c) {
  return between(c, 'A', 'Z') || between(c, 'a', 'z') ||
         (between(c, 0xC0, 0x24F) && c != 0xD7 && c != 0xF7) || between(c, 0x1E00, 0x1EFF);
}

bool isLowerLatin(uint32_t c) {
  return between(c, 'a', 'z') || (between(c, 0xDF, 0xFF) && c != 0xF7);
}

bool isUpperLatin(uint32_t c) {
  return between(c, 'A', 'Z') || (between(c, 0xC0, 0xDE) && c != 0xD7) || c == 0x152 ||
         c == 0x160 || c == 0x178 || c == 0x17D;
}

bool isAsciiLetter(uint32_t c) { return between(c, 'A', 'Z') || between(c, 'a', 'z'); }

// An accented letter: likely within a Latin word (Müller, Renée), unlikely
// in a word of no ASCII letter (ÕÅÎ, Ů, as wrong readings of Chinese text
// give), or in upper case after a lower case letter (MŸller, RenŽe).
int latinScore(uint32_t c, uint32_t before, bool wordHasAscii) {
  if (!wordHasAscii) return -1;
  if (isUpperLatin(c) && isLowerLatin(before)) return 0;
  return c <= 0xFF ? 2 : 1;
}

// A Chinese character by how often names use it: GB2312's first level (the
// 3755 common ones) before its second, before the rest of GBK; none of them
// next to a Latin letter (M脙ller is UTF-8's Müller read as GBK).
int hanziScore(uint32_t c, uint32_t before, uint32_t after, const GbkUtf8& gbk) {
  if (isAsciiLetter(before) || isAsciiLetter(after)) return -1;
  std::string utf8;
  appendUtf8(utf8, c);
  std::optional<std::string> bytes = gbk.toGbk(utf8);
  if (!bytes || bytes->size() != 2) return -2;
  auto lead = static_cast<unsigned char>((*bytes)[0]);
  auto trail = static_cast<unsigned char>((*bytes)[1]);
  if (trail < 0xA1) return -1;
  if (between(lead, 0xB0, 0xD7)) return 3;
  if (between(lead, 0xD8, 0xF7)) return 1;
  return -1;
}

int pointScore(uint32_t c, uint32_t before, uint32_t after, bool wordHasAscii, const GbkUtf8& gbk) {
  if (c < 0x80 || c == 0xA0 || c == 0xB7 || c == 0x3000) return 0;  // 0xB7: 阿依古丽·买买提
  // Controls tell nothing of the encoding; the checks of each field refuse
  // them.
  if (c < 0xA0 || between(c, 0x200B, 0x200F) || between(c, 0x202A, 0x202E) ||
      between(c, 0x2060, 0x206F)) {
    return 0;
  }
  if (isLatinLetter(c)) return latinScore(c, before, wordHasAscii);
  if (c < 0xC0 || c == 0xD7 || c == 0xF7) return -2;  // Latin-1's symbols
  if (c < 0x2000) return -3;                          // IPA, Greek, Cyrillic, Hebrew, Arabic, ...
  if (between(c, 0x2010, 0x2015) || between(c, 0x2018, 0x201F) || c == 0x2026) return 0;
  if (c < 0x2070) return -1;                  // daggers, bullets, per mille
  if (between(c, 0x2500, 0x25FF)) return -3;  // box drawing, blocks, shapes
  if (between(c, 0x3001, 0x303F)) return 0;   // Chinese punctuation
  if (between(c, 0x4E00, 0x9FFF)) return hanziScore(c, before, after, gbk);
  if (between(c, 0xAC00, 0xD7AF)) return -1;  // Hangul
  if (between(c, 0xE000, 0xF8FF)) return -4;  // private use
  if (between(c, 0xFF01, 0xFF5E)) return 0;   // full-width ASCII
  if (c >= 0x10000) return 0;                 // emoji and the like: other text seldom reads so
  return -2;                                  // kana, rare ideographs, other symbols, U+FFFD
}

bool isCyrillicUpper(uint32_t c) { return between(c, 0x400, 0x42F); }
bool isCyrillicLower(uint32_t c) { return between(c, 0x430, 0x45F); }

// The length of a Cyrillic name at points[start] (Иван, ИВАН: four letters
// or more, in upper case, or after one in lower case), or 0. A Cyrillic
// letter alone is what GBK read as UTF-8 gives (谢小梅 as лС÷); a name of
// four is what GBK hardly ever gives, and a Cyrillic name read as GBK
// gives common characters (Иван as 袠胁邪薪), so it counts for more.
size_t cyrillicName(const std::vector<uint32_t>& points, size_t start) {
  if (!isCyrillicUpper(points[start])) return 0;
  if (start > 0 && (isCyrillicUpper(points[start - 1]) || isCyrillicLower(points[start - 1]))) {
    return 0;
  }
  bool lower = start + 1 < points.size() && isCyrillicLower(points[start + 1]);
  size_t end = start + 1;
  while (end < points.size() &&
         (lower ? isCyrillicLower(points[end]) : isCyrillicUpper(points[end]))) {
    ++end;
  }
  auto letter = [](uint32_t c) {
    return isLatinLetter(c) || isCyrillicUpper(c) || isCyrillicLower(c);
  };
  bool wordEnds = end == points.size() || !letter(points[end]);
  return end - start >= 4 && wordEnds ? end - start : 0;
}
constexpr int kCyrillicNameLetter = 4;

// Windows-1252's characters for 0x80 to 0x9F (0 where it has none), and Mac
// Roman's for 0x80 to 0xFF; both are ASCII below, 1252 Latin-1 above.
constexpr uint16_t kWindows1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
constexpr uint16_t kMacRoman[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3,
    0x00E5, 0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3,
    0x00A7, 0x2022, 0x00B6, 0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA,
    0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D,
    0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, 0x00CB, 0x00C8, 0x00CD, 0x00CE,
    0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7};

// A line read in a Western code page; nullopt where a byte has no character.
std::optional<std::string> singleByteText(std::string_view line, SheetEncoding encoding) {
  std::string text;
  for (char byte : line) {
    auto b = static_cast<unsigned char>(byte);
    uint32_t c = b;
    if (b >= 0x80) {
      if (encoding == SheetEncoding::MacRoman) {
        c = kMacRoman[b - 0x80];
      } else if (b < 0xA0) {
        c = kWindows1252[b - 0x80];
      }
    }
    if (c == 0) return std::nullopt;
    appendUtf8(text, c);
  }
  return text;
}

bool isAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// The line with "?" for each byte that is not ASCII.
std::string asciiOnly(std::string_view line) {
  std::string text(line);
  for (char& c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) c = '?';
  }
  return text;
}

// A line end's length at `text`'s start: CR LF, LF or CR; 0 for none.
size_t lineEnd(std::string_view text) {
  if (text.starts_with("\r\n")) return 2;
  return text.starts_with('\r') || text.starts_with('\n') ? 1 : 0;
}

// The lines of `bytes`, each with its line end.
std::vector<std::string_view> linesOf(std::string_view bytes) {
  std::vector<std::string_view> lines;
  while (!bytes.empty()) {
    size_t end = bytes.find_first_of("\r\n");
    end = end == std::string_view::npos ? bytes.size() : end + lineEnd(bytes.substr(end));
    lines.push_back(bytes.substr(0, end));
    bytes.remove_prefix(end);
  }
  return lines;
}

// Each reading of a line that is not ASCII, scored.
struct Readings {
  std::optional<std::string> utf8, gbk;
  int utf8Score = 0, gbkScore = 0;
};

// A bad line, with the Western code page it reads best in where that
// reading scores as a class list's text; `other` scores the line as read.
SheetText::BadLine badLine(size_t line, std::string_view bytes, const GbkUtf8& gbk,
                           std::optional<int> other = std::nullopt) {
  bytes = bytes.substr(0, bytes.find_first_of("\r\n"));
  SheetText::BadLine bad{line, std::nullopt, {}};
  int best = other.value_or(0);
  for (SheetEncoding western : {SheetEncoding::Windows1252, SheetEncoding::MacRoman}) {
    std::optional<std::string> text = singleByteText(bytes, western);
    if (!text) continue;
    int score = classListScore(*text, gbk);
    if (score > 0 && score > best) {
      best = score;
      bad.seems = western;
      bad.reading = std::move(*text);
    }
  }
  return bad;
}

// A penalty for each line that a reading cannot read at all: about a
// name's worth of common characters.
constexpr int kUnreadableLine = 6;

// Text without a byte-order mark, by the scores of its readings.
void decodeUnmarked(std::string_view bytes, const GbkUtf8& gbk, SheetText& sheet) {
  std::vector<std::string_view> lines = linesOf(bytes);
  std::vector<Readings> readings(lines.size());
  long utf8Total = 0, gbkTotal = 0;
  bool bothReadAll = true;
  std::optional<size_t> firstOther;  // the first line that is not ASCII
  for (size_t i = 0; i < lines.size(); ++i) {
    if (isAscii(lines[i])) continue;
    if (!firstOther) firstOther = i;
    Readings& r = readings[i];
    if (isUtf8(lines[i])) {
      r.utf8 = std::string(lines[i]);
      r.utf8Score = classListScore(*r.utf8, gbk);
    } else {
      r.utf8Score = -kUnreadableLine;
      bothReadAll = false;
    }
    if (GbkUtf8::Converted text = gbk.toUtf8(lines[i]); text.exact) {
      r.gbk = std::move(text.text);
      r.gbkScore = classListScore(*r.gbk, gbk);
    } else {
      r.gbkScore = -kUnreadableLine;
      bothReadAll = false;
    }
    utf8Total += r.utf8Score;
    gbkTotal += r.gbkScore;
  }
  if (!firstOther) {  // ASCII: UTF-8 and GBK alike
    sheet.utf8 = bytes;
    return;
  }
  bool gbkWins = gbkTotal > utf8Total;
  sheet.encoding = gbkWins ? SheetEncoding::Gbk : SheetEncoding::Utf8;
  std::vector<bool> bad(lines.size(), false);
  size_t westernLines = 0, otherLines = 0;
  for (size_t i = *firstOther; i < lines.size(); ++i) {
    if (isAscii(lines[i])) continue;
    const Readings& r = readings[i];
    const std::optional<std::string>& text = gbkWins ? r.gbk : r.utf8;
    int score = gbkWins ? r.gbkScore : r.utf8Score;
    ++otherLines;
    if (!text) {
      sheet.badLines.push_back(badLine(i + 1, lines[i], gbk));
    } else if (score < 0) {
      SheetText::BadLine western = badLine(i + 1, lines[i], gbk, score);
      if (!western.seems) continue;
      sheet.badLines.push_back(std::move(western));
    } else {
      continue;
    }
    bad[i] = true;
    if (sheet.badLines.back().seems) ++westernLines;
  }
  if (westernLines != 0 && westernLines == otherLines) {
    // Text of a Western code page through and through: named by the one
    // that reads it best overall.
    int scores[2] = {0, 0};
    for (const SheetText::BadLine& line : sheet.badLines) {
      for (int k = 0; k < 2; ++k) {
        SheetEncoding western = k == 0 ? SheetEncoding::Windows1252 : SheetEncoding::MacRoman;
        std::optional<std::string> text = singleByteText(lines[line.line - 1], western);
        scores[k] += text ? classListScore(*text, gbk) : -kUnreadableLine;
      }
    }
    sheet.encoding = scores[1] > scores[0] ? SheetEncoding::MacRoman : SheetEncoding::Windows1252;
    // A line with a byte that code page has no character for keeps the one
    // it seemed to be in.
    for (SheetText::BadLine& line : sheet.badLines) {
      std::string_view bytesOfLine = lines[line.line - 1];
      bytesOfLine = bytesOfLine.substr(0, bytesOfLine.find_first_of("\r\n"));
      if (std::optional<std::string> text = singleByteText(bytesOfLine, sheet.encoding)) {
        line.seems = sheet.encoding;
        line.reading = std::move(*text);
      }
    }
  } else if (bothReadAll && sheet.badLines.empty() &&
             (gbkTotal == utf8Total || std::max(gbkTotal, utf8Total) < 0)) {
    // Both readings hold, and neither looks like a class list more.
    for (size_t i = *firstOther; i < lines.size(); ++i) {
      if (isAscii(lines[i])) continue;
      auto shown = [](const std::string& line) {
        return line.substr(0, line.find_first_of("\r\n"));
      };
      sheet.ambiguous =
          SheetText::Ambiguity{i + 1, shown(*readings[i].utf8), shown(*readings[i].gbk)};
      break;
    }
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::optional<std::string>& text = gbkWins ? readings[i].gbk : readings[i].utf8;
    if (bad[i] || sheet.ambiguous) {
      sheet.utf8 += asciiOnly(lines[i]);
    } else {
      sheet.utf8 += isAscii(lines[i]) ? std::string(lines[i]) : *text;
    }
  }
}

}  // namespace

std::string_view sheetEncodingName(SheetEncoding encoding) {
  switch (encoding) {
    case SheetEncoding::Utf8:
      return "UTF-8";
    case SheetEncoding::Utf16Le:
      return "UTF-16 LE";
    case SheetEncoding::Utf16Be:
      return "UTF-16 BE";
    case SheetEncoding::Gbk:
      return "GBK";
    case SheetEncoding::Windows1252:
      return "Windows-1252";
    case SheetEncoding::MacRoman:
      return "Mac Roman";
  }
  return "";
}

int classListScore(std::string_view utf8, const GbkUtf8& gbk) {
  std::vector<uint32_t> points = codePoints(utf8);
  int score = 0;
  bool wordHasAscii = false;  // of the Latin word points[i] is in
  for (size_t i = 0; i < points.size(); ++i) {
    if (size_t length = cyrillicName(points, i)) {
      score += kCyrillicNameLetter * static_cast<int>(length);
      i += length - 1;
      continue;
    }
    if (isLatinLetter(points[i]) && (i == 0 || !isLatinLetter(points[i - 1]))) {
      wordHasAscii = false;
      for (size_t k = i; k < points.size() && isLatinLetter(points[k]); ++k) {
        wordHasAscii = wordHasAscii || isAsciiLetter(points[k]);
      }
    }
    uint32_t before = i > 0 ? points[i - 1] : 0;
    uint32_t after = i + 1 < points.size() ? points[i + 1] : 0;
    score += pointScore(points[i], before, after, wordHasAscii, gbk);
  }
  return score;
}

SheetText decodeSheet(std::string_view bytes, const GbkUtf8& gbk) {
  SheetText sheet;
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
    sheet.encoding = bytes[0] == '\xFE' ? SheetEncoding::Utf16Be : SheetEncoding::Utf16Le;
    decodeUtf16(bytes.substr(2), sheet.encoding == SheetEncoding::Utf16Be, sheet);
    return sheet;
  }
  if (!bytes.starts_with(kUtf8ByteOrderMark)) {
    decodeUnmarked(bytes, gbk, sheet);
    return sheet;
  }
  // Said to be UTF-8: a line that is not is named.
  bytes.remove_prefix(kUtf8ByteOrderMark.size());
  std::vector<std::string_view> lines = linesOf(bytes);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (isUtf8(lines[i])) {
      sheet.utf8 += lines[i];
    } else {
      sheet.badLines.push_back(badLine(i + 1, lines[i], gbk));
      sheet.utf8 += asciiOnly(lines[i]);
    }
  }
  return sheet;
}

}  // namespace mis
