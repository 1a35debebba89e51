#include "console/terminal_text.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "console/utf8.h"

namespace mis {

namespace {

uint8_t at(std::string_view text, size_t i) {
  return i < text.size() ? static_cast<uint8_t>(text[i]) : 0;
}

// The length of the control character that `text` begins with, 0 when it
// begins with none.
size_t controlLength(std::string_view text) {
  uint8_t c = at(text, 0);
  if (c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F)) return 1;
  uint8_t second = at(text, 1), third = at(text, 2);
  if (c == 0xC2 && second >= 0x80 && second <= 0x9F) return 2;
  if (c == 0xE2 && ((second == 0x80 && third >= 0xAA && third <= 0xAE) ||
                    (second == 0x81 && third >= 0xA6 && third <= 0xA9))) {
    return 3;
  }
  return 0;
}

// Appends `text` as shown; with `lineEnds`, LF and CR LF stay.
void appendShown(std::string& out, std::string_view text, bool lineEnds) {
  while (!text.empty()) {
    size_t length = 1;
    if (lineEnds && (text[0] == '\n' || text.starts_with("\r\n"))) {
      length = text[0] == '\n' ? 1 : 2;
      out.append(text.substr(0, length));
    } else if (size_t control = controlLength(text)) {
      length = control;
      out.push_back('?');
    } else {
      length = std::max<size_t>(1, utf8CharLength(text));
      out.append(text.substr(0, length));
    }
    text.remove_prefix(length);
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

std::string terminalText(std::string_view text) {
  std::string shown;
  appendShown(shown, text, false);
  return shown;
}

TerminalTextOutput::~TerminalTextOutput() {
  if (held_.empty()) return;
  try {
    shown_.clear();
    appendShown(shown_, held_, true);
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
  appendShown(shown_, text.substr(0, complete), true);
  held_.erase(0, complete);
  if (!shown_.empty()) terminal_.write(shown_);
}

}  // namespace mis
