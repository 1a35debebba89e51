// The GBK output layer's table and buffering, and the conversion of typed
// record text; the system converts (gbk.h), each character of the output once.
#include "console/codepage.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#ifndef _WIN32
#include <strings.h>
#endif

#include "console/gbk.h"

namespace mis {

GbkOutput::GbkOutput(OutputSink& out, Charset terminal)
    : out_(out), toTerminal_(terminal, kGbkCharset) {}

GbkOutput::~GbkOutput() {
  if (carry_) out_.write("?");
}

const char* GbkOutput::convert(const char* p, const char* end, char*& out, bool last) {
  while (p < end) {
    // ASCII is the same in the terminal's set.
    if (static_cast<unsigned char>(*p) < 0x80) {
      *out++ = *p++;
      continue;
    }
    if (p + 1 == end && !last && isGbkLead(static_cast<unsigned char>(*p))) break;
    size_t length = gbkCharLength({p, static_cast<size_t>(end - p)});
    const Shown& s = shown(p, length);
    std::memcpy(out, s.bytes, sizeof s.bytes);
    out += s.size;
    p += length;
  }
  return p;
}

void GbkOutput::write(std::string_view bytes) {
  const char* p = bytes.data();
  const char* end = p + bytes.size();
  if (carry_ && p < end) {
    char pair[2] = {*carry_, *p};
    size_t length = gbkCharLength({pair, 2});
    const Shown& s = shown(pair, length);
    append(s.bytes, s.size);
    p += length - 1;
    carry_.reset();
  }
  while (p < end) {
    size_t room = (buffer_.size() - kSlack - used_) / kGrowth;
    if (room < 2) {
      emit();
      continue;
    }
    const char* stop = p + std::min(room, static_cast<size_t>(end - p));
    char* out = buffer_.data() + used_;
    const char* next = convert(p, stop, out, false);
    used_ = static_cast<size_t>(out - buffer_.data());
    if (next == p) break;  // only a lead byte is left
    p = next;
  }
  if (p < end) carry_ = *p;  // its trail byte comes with the next buffer
  emit();
}

void GbkOutput::learn(const char* gbk, size_t length, Shown& s) {
  std::optional<std::string> shown = toTerminal_.convert({gbk, length});
  if (shown && !shown->empty() && shown->size() <= std::min(sizeof s.bytes, kGrowth * length)) {
    std::memcpy(s.bytes, shown->data(), shown->size());
    s.size = static_cast<uint8_t>(shown->size());
  } else {
    // Not GBK, or not in the terminal's set: one "?" per byte of it.
    std::memset(s.bytes, '?', length);
    s.size = static_cast<uint8_t>(length);
  }
}

void GbkOutput::append(const char* bytes, size_t size) {
  if (size > buffer_.size() - kSlack - used_) emit();
  std::memcpy(buffer_.data() + used_, bytes, size);
  used_ += size;
}

void GbkOutput::emit() {
  if (used_ == 0) return;
  out_.write(std::string_view(buffer_.data(), used_));
  used_ = 0;
}

GbkTextCodec::GbkTextCodec(Charset terminal) : toGbk_(kGbkCharset, terminal) {}

// Any failure refuses the text: a character GBK has not, an invalid or
// cut-off sequence.
std::optional<std::string> GbkTextCodec::toRecordText(std::string_view typed) const {
  return toGbk_.convert(typed);
}

#ifndef _WIN32
// Which terminals of POSIX get their text converted, by their locale's set.
namespace {

bool isOneOf(std::string_view codeset, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    if (codeset.size() == std::strlen(name) &&
        strncasecmp(codeset.data(), name, codeset.size()) == 0) {
      return true;
    }
  }
  return false;
}

bool isGbkFamily(std::string_view codeset) {
  return isOneOf(codeset, {"GBK", "GB2312", "GB18030"});
}

}  // namespace

bool passesGbkUnchanged(std::string_view codeset) {
  return isGbkFamily(codeset) || isOneOf(codeset, {"", "C", "POSIX", "ANSI_X3.4-1968"});
}

ConsoleCodepage openConsoleCodepage(OutputSink& out, const char* codeset, bool terminal) {
  if (codeset == nullptr || passesGbkUnchanged(codeset)) {
    ConsoleCodepage unchanged;
    unchanged.foreign = terminal && !isGbkFamily(codeset == nullptr ? "" : codeset);
    return unchanged;
  }
  auto output = std::make_unique<GbkOutput>(out, codeset);
  auto codec = std::make_unique<GbkTextCodec>(codeset);
  if (!output->ok() || !codec->ok()) return {};
  return {std::move(output), std::move(codec)};
}
#endif

}  // namespace mis
