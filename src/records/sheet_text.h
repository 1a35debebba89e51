// The bytes of a saved sheet as UTF-8 text, whichever encoding the program
// that saved it chose: UTF-8 (Excel's "CSV UTF-8", LibreOffice), UTF-16
// with a byte-order mark (Excel's "Unicode Text"), or GBK (plain "CSV" from
// Excel on Chinese Windows, and the text export of this program). Without a
// byte-order mark the encoding is the one whose reading gives text a class
// list holds (common Chinese characters, Latin names), not the first that
// does not fail: GBK bytes are often valid UTF-8 too. Text in a Western
// code page (Windows-1252, Mac Roman) is recognised, and refused.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/gbk_utf8.h"

namespace mis {

enum class SheetEncoding { Utf8, Utf16Le, Utf16Be, Gbk, Windows1252, MacRoman };

inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// "UTF-8", "UTF-16 LE", "UTF-16 BE", "GBK", "Windows-1252" or "Mac Roman".
std::string_view sheetEncodingName(SheetEncoding encoding);

struct SheetText {
  // The encoding the text was read in; Windows-1252 or Mac Roman when every
  // line that is not ASCII seems to be in one of them (nothing is read so).
  SheetEncoding encoding = SheetEncoding::Utf8;
  // The text without its byte-order mark, every line in it; in a line of
  // `badLines` every byte that is not ASCII is a "?".
  std::string utf8;
  struct BadLine {
    size_t line;  // counting from 1, ended by CR LF, LF or a lone CR
    // Set where the line reads as text of that Western code page (`reading`,
    // in UTF-8): accented Latin letters where GBK finds rare characters.
    std::optional<SheetEncoding> seems;
    std::string reading;
  };
  // The lines that are no text of the encoding, or seem to be in another.
  std::vector<BadLine> badLines;
  // Set when the text reads as UTF-8 and as GBK alike and nothing tells
  // which is right: the first line whose readings differ, both ways.
  struct Ambiguity {
    size_t line;
    std::string asUtf8, asGbk;
  };
  std::optional<Ambiguity> ambiguous;
};

SheetText decodeSheet(std::string_view bytes, const GbkUtf8& gbk);

// How likely UTF-8 text is the text of a class list: positive for common
// Chinese characters and for accented letters within Latin words, negative
// for what a wrong reading gives (Cyrillic and Greek letters standing
// alone, box drawing, private use, rare characters, symbols); 0 for ASCII.
int classListScore(std::string_view utf8, const GbkUtf8& gbk);

}  // namespace mis
