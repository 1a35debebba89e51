// The bytes of a saved sheet as UTF-8 text, whichever encoding the program
// that saved it chose: UTF-8 (Excel's "CSV UTF-8", LibreOffice), UTF-16
// with a byte-order mark (Excel's "Unicode Text"), or GBK (plain "CSV" from
// Excel on Chinese Windows, and the text export of this program).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "records/utf8_text.h"

namespace mis {

enum class SheetEncoding { Utf8, Utf16Le, Utf16Be, Gbk };

inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// "UTF-8", "UTF-16 LE", "UTF-16 BE" or "GBK".
std::string_view sheetEncodingName(SheetEncoding encoding);

struct SheetText {
  SheetEncoding encoding = SheetEncoding::Utf8;
  std::string utf8;  // the text without its byte-order mark
  // The lines (counting from 1, ended by CR LF, LF or a lone CR) that are
  // no text in that encoding; where there are any, `utf8` lacks them.
  std::vector<size_t> badLines;
};

// A byte-order mark decides; without one the text is UTF-8 when all of it
// is, and GBK otherwise. With `gbkFirst` (a text known to be GBK, whose
// bytes may pass for UTF-8 too: 女 is C5 AE, UTF-8's Ů) it is GBK when all
// of it is, and UTF-8 otherwise.
SheetText decodeSheet(std::string_view bytes, const GbkUtf8& gbk, bool gbkFirst = false);

}  // namespace mis
