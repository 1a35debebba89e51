/*
 * Reading drops the CR of each CR LF in place in the caller's buffer and carries an undecided last
 * CR over to the next read; writing builds the whole translated text before one call to the sink.
 */
#include "console/text_mode.h"

#include <cstring>

namespace mis {

namespace {
constexpr char kCtrlZ = 0x1a;
}

long TextModeInput::read(char* buffer, size_t size) {
  for (;;) {
    if (ended_) return 0;
    size_t have = 0;
    if (heldCr_) {
      buffer[have++] = '\r';
      heldCr_ = false;
    }
    long n = raw_.read(buffer + have, size - have);
    if (n < 0) return -1;
    if (n == 0) return static_cast<long>(have);  // a CR at the very end stays a CR
    size_t total = have + static_cast<size_t>(n);
    if (const void* z = std::memchr(buffer, kCtrlZ, total)) {
      total = static_cast<size_t>(static_cast<const char*>(z) - buffer);
      ended_ = true;
    }
    size_t kept = 0;
    for (size_t i = 0; i < total; ++i) {
      // With "a\r\nb\r" the first CR goes, "a\nb" stays, and the last CR is held below until its
      // successor is known.
      if (buffer[i] == '\r' && i + 1 < total && buffer[i + 1] == '\n') continue;
      buffer[kept++] = buffer[i];
    }
    // After a Ctrl-Z nothing can follow, so a last CR is delivered at once.
    if (!ended_ && kept > 0 && buffer[kept - 1] == '\r') {
      heldCr_ = true;
      --kept;
    }
    if (kept > 0 || ended_) return static_cast<long>(kept);
    // Only a CR came; its fate is decided by the next byte.
  }
}

void TextModeOutput::write(std::string_view bytes) {
  translated_.clear();
  for (;;) {
    size_t newline = bytes.find('\n');
    if (newline == std::string_view::npos) break;
    translated_.append(bytes.substr(0, newline));
    translated_.append("\r\n");
    bytes.remove_prefix(newline + 1);
  }
  translated_.append(bytes);
  raw_.write(translated_);
}

}  // namespace mis
