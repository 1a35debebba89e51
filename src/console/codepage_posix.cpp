// GBK to and from the terminal's character set with iconv.
#include "console/codepage.h"

#include <strings.h>

#include <cerrno>
#include <cstring>

namespace mis {

namespace {

// Room for the conversion of one console block (GBK to UTF-8 grows text by
// half at most), so a block normally leaves in one write.
constexpr size_t kConvertedBlock = 1 << 17;

constexpr size_t kFailed = static_cast<size_t>(-1);

// How many bytes at `p` a GBK reader takes as one character: a lead byte and
// a trail byte, or a single byte.
size_t gbkCharLength(const char* p, size_t size) {
  auto lead = static_cast<unsigned char>(p[0]);
  if (size < 2 || lead < 0x81 || lead > 0xFE) return 1;
  auto trail = static_cast<unsigned char>(p[1]);
  return trail >= 0x40 && trail <= 0xFE && trail != 0x7F ? 2 : 1;
}

}  // namespace

bool passesGbkUnchanged(std::string_view codeset) {
  for (const char* unchanged : {"", "C", "POSIX", "ANSI_X3.4-1968", "GBK", "GB2312", "GB18030"}) {
    if (codeset.size() == std::strlen(unchanged) &&
        strncasecmp(codeset.data(), unchanged, codeset.size()) == 0) {
      return true;
    }
  }
  return false;
}

GbkOutput::GbkOutput(OutputSink& out, Charset terminal)
    : out_(out), toTerminal_(terminal, "GBK"), table_(1 << 16), buffer_(kConvertedBlock) {}

GbkOutput::~GbkOutput() {
  if (carry_) out_.write("?");
}

void GbkOutput::write(std::string_view bytes) {
  const char* p = bytes.data();
  const char* end = p + bytes.size();
  if (carry_ && p < end) {
    char pair[2] = {*carry_, *p};
    size_t length = gbkCharLength(pair, 2);
    const Shown& s = shown(pair, length);
    append(s.bytes, s.size);
    p += length - 1;
    carry_.reset();
  }
  while (p < end) {
    const char* run = p;
    while (p < end && static_cast<unsigned char>(*p) < 0x80) ++p;
    append(run, static_cast<size_t>(p - run));
    if (p == end) break;
    auto lead = static_cast<unsigned char>(*p);
    if (p + 1 == end && lead >= 0x81 && lead <= 0xFE) {
      carry_ = *p;  // its trail byte comes with the next buffer
      break;
    }
    size_t length = gbkCharLength(p, static_cast<size_t>(end - p));
    const Shown& s = shown(p, length);
    append(s.bytes, s.size);
    p += length;
  }
  emit();
}

const GbkOutput::Shown& GbkOutput::shown(const char* gbk, size_t length) {
  auto first = static_cast<unsigned char>(gbk[0]);
  size_t code = length == 1 ? first : first << 8 | static_cast<unsigned char>(gbk[1]);
  Shown& s = table_[code];
  if (s.size != 0) return s;
  char* in = const_cast<char*>(gbk);  // iconv's signature; it only reads
  size_t inLeft = length;
  char* out = s.bytes;
  size_t outLeft = sizeof s.bytes;
  iconv(toTerminal_.get(), nullptr, nullptr, nullptr, nullptr);
  if (iconv(toTerminal_.get(), &in, &inLeft, &out, &outLeft) == kFailed || inLeft != 0) {
    // Not GBK, or not in the terminal's set: one "?" per byte of it.
    std::memset(s.bytes, '?', length);
    outLeft = sizeof s.bytes - length;
  }
  s.size = static_cast<uint8_t>(sizeof s.bytes - outLeft);
  return s;
}

void GbkOutput::append(const char* bytes, size_t size) {
  if (size > buffer_.size() - used_) {
    emit();
    if (size > buffer_.size()) {
      out_.write(std::string_view(bytes, size));
      return;
    }
  }
  std::memcpy(buffer_.data() + used_, bytes, size);
  used_ += size;
}

void GbkOutput::emit() {
  if (used_ == 0) return;
  out_.write(std::string_view(buffer_.data(), used_));
  used_ = 0;
}

GbkTextCodec::GbkTextCodec(Charset terminal) : toGbk_("GBK", terminal) {}

std::optional<std::string> GbkTextCodec::toRecordText(std::string_view typed) const {
  iconv(toGbk_.get(), nullptr, nullptr, nullptr, nullptr);
  // A character takes at least one byte as typed and at most two in GBK.
  std::string text(typed.size() * 2, '\0');
  char* in = const_cast<char*>(typed.data());  // iconv's signature; it only reads
  size_t inLeft = typed.size();
  char* out = text.data();
  size_t outLeft = text.size();
  // Any failure refuses the text: a character GBK has not, an invalid or
  // cut-off sequence.
  if (iconv(toGbk_.get(), &in, &inLeft, &out, &outLeft) == kFailed) return std::nullopt;
  text.resize(text.size() - outLeft);
  return text;
}

ConsoleCodepage openConsoleCodepage(OutputSink& out, const char* codeset) {
  if (codeset == nullptr || passesGbkUnchanged(codeset)) return {};
  auto output = std::make_unique<GbkOutput>(out, codeset);
  auto codec = std::make_unique<GbkTextCodec>(codeset);
  if (!output->ok() || !codec->ok()) return {};
  return {std::move(output), std::move(codec)};
}

}  // namespace mis
