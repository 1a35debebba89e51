#include "records/sheet_text.h"

#include <cstdint>
#include <optional>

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
    if (sheet.badLines.empty() || sheet.badLines.back() != line) sheet.badLines.push_back(line);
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

// `bytes` converted one line at a time (its line end with it), so that a
// line that does not convert can be named.
template <typename Convert>
void decodeLines(std::string_view bytes, const Convert& convert, SheetText& sheet) {
  for (size_t line = 1; !bytes.empty(); ++line) {
    size_t end = bytes.find_first_of("\r\n");
    if (end == std::string_view::npos) {
      end = bytes.size();
    } else {
      end += bytes.compare(end, 2, "\r\n") == 0 ? 2u : 1u;
    }
    if (std::optional<std::string> text = convert(bytes.substr(0, end))) {
      sheet.utf8 += *text;
    } else {
      sheet.badLines.push_back(line);
    }
    bytes.remove_prefix(end);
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
  }
  return "";
}

SheetText decodeSheet(std::string_view bytes, const GbkUtf8& gbk, bool gbkFirst) {
  SheetText sheet;
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
    sheet.encoding = bytes[0] == '\xFE' ? SheetEncoding::Utf16Be : SheetEncoding::Utf16Le;
    decodeUtf16(bytes.substr(2), sheet.encoding == SheetEncoding::Utf16Be, sheet);
    return sheet;
  }
  bool marked = bytes.starts_with(kUtf8ByteOrderMark);
  if (marked) bytes.remove_prefix(kUtf8ByteOrderMark.size());
  auto asGbk = [&] {
    SheetText read{SheetEncoding::Gbk, {}, {}};
    decodeLines(
        bytes,
        [&](std::string_view line) {
          GbkUtf8::Converted text = gbk.toUtf8(line);
          return text.exact ? std::optional<std::string>(std::move(text.text)) : std::nullopt;
        },
        read);
    return read;
  };
  if (gbkFirst && !marked) {
    if (SheetText read = asGbk(); read.badLines.empty() || !isUtf8(bytes)) return read;
  }
  if (isUtf8(bytes)) {
    sheet.utf8 = bytes;
    return sheet;
  }
  if (marked) {
    // Said to be UTF-8, and wrong somewhere: name the lines.
    decodeLines(
        bytes,
        [](std::string_view line) {
          return isUtf8(line) ? std::optional<std::string>(line) : std::nullopt;
        },
        sheet);
    return sheet;
  }
  return asGbk();
}

}  // namespace mis
