#include "console/terminal_text.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "console/gbk.h"
#include "console/utf8.h"

namespace mis {

namespace {

bool isC1(uint8_t c) { return c >= 0x80 && c <= 0x9F; }

// Whether `c`, one character or a byte that begins none, shows as it is.
bool shows(std::string_view c, ShownAs as) {
  auto byte = [c](size_t i) { return static_cast<uint8_t>(c[i]); };
  if (c.size() == 1) {
    if (byte(0) >= 0x20 && byte(0) < 0x7F) return true;
    if (as == ShownAs::Utf8) return byte(0) >= 0xA0;
    return byte(0) == 0x80 && as == ShownAs::GbkConverted;
  }
  if (as == ShownAs::Utf8) {
    bool c1 = byte(0) == 0xC2 && isC1(byte(1));
    bool bidi = byte(0) == 0xE2 && ((byte(1) == 0x80 && byte(2) >= 0xAA && byte(2) <= 0xAE) ||
                                    (byte(1) == 0x81 && byte(2) >= 0xA6 && byte(2) <= 0xA9));
    return !c1 && !bidi;
  }
  return as != ShownAs::GbkUnconverted || (!isC1(byte(0)) && !isC1(byte(1)));
}

// Appends UTF-8 `text` as shown, its line ends (LF, CR LF) as they are.
void appendKeepingLineEnds(std::string& out, std::string_view text) {
  while (!text.empty()) {
    size_t end = std::min(text.find('\n'), text.find("\r\n"));
    std::string_view line = text.substr(0, end);
    size_t at = out.size();
    out.resize(at + line.size());
    out.resize(static_cast<size_t>(putShownText(line, out.data() + at) - out.data()));
    if (end == std::string_view::npos) break;
    size_t lineEnd = text[end] == '\n' ? 1 : 2;
    out.append(text.substr(end, lineEnd));
    text.remove_prefix(end + lineEnd);
  }
}

// Where the last character of `text` that may still go on in the next
// write begins: a CR, or a UTF-8 lead byte with too few bytes after it.
size_t completeLength(std::string_view text) {
  size_t from = text.size() < 3 ? 0 : text.size() - 3;
  for (size_t i = from; i < text.size(); ++i) {
    uint8_t c = static_cast<uint8_t>(text[i]);
    size_t wanted = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 1;
    if (c == '\r' && i + 1 == text.size()) return i;
    if (wanted > text.size() - i && utf8CharLength(text.substr(i)) == 0) {
      // Cut short, if what follows so far belongs to it.
      bool rest = true;
      for (size_t j = i + 1; j < text.size(); ++j) rest = rest && (text[j] & 0xC0) == 0x80;
      if (rest) return i;
    }
  }
  return text.size();
}

}  // namespace

char* putShownText(std::string_view text, char* out, ShownAs as) {
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p != end) {
    // Printable ASCII, nearly all of a class list's text, shows in every set:
    // a run of it goes straight through, with nothing else looked at.
    while (p != end && *p >= 0x20 && *p < 0x7F) *out++ = *p++;
    if (p == end) break;
    std::string_view rest(p, static_cast<size_t>(end - p));
    size_t length =
        as == ShownAs::Utf8 ? std::max<size_t>(1, utf8CharLength(rest)) : gbkCharLength(rest);
    if (shows(rest.substr(0, length), as)) {
      // At most four bytes: no call to copy them.
      for (size_t i = 0; i < length; ++i) *out++ = p[i];
    } else {
      *out++ = '?';
    }
    p += length;
  }
  return out;
}

std::string shownText(std::string_view text, ShownAs as) {
  std::string shown(text.size(), '\0');
  shown.resize(static_cast<size_t>(putShownText(text, shown.data(), as) - shown.data()));
  return shown;
}

TerminalTextOutput::~TerminalTextOutput() {
  if (held_.empty()) return;
  try {
    shown_.clear();
    appendKeepingLineEnds(shown_, held_);
    terminal_.write(shown_);
  } catch (const std::bad_alloc&) {
    terminal_.write("?");  // a CR or a character begun, at most three bytes
  }
}

void TerminalTextOutput::write(std::string_view bytes) {
  held_.append(bytes);
  std::string_view text = held_;
  size_t complete = completeLength(text);
  shown_.clear();
  appendKeepingLineEnds(shown_, text.substr(0, complete));
  held_.erase(0, complete);
  if (!shown_.empty()) terminal_.write(shown_);
}

}  // namespace mis
