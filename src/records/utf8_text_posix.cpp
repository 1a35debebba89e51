// GBK and UTF-8 with glibc's iconv.
#include "records/utf8_text.h"

#include <iconv.h>

#include <cerrno>

namespace mis {

namespace {

constexpr size_t kFailed = static_cast<size_t>(-1);
const iconv_t kNoConversion = reinterpret_cast<iconv_t>(-1);

// The whole of `in` converted by `cd`; nullopt at the first byte it cannot
// convert, and for a character cut off at the end.
std::optional<std::string> convert(iconv_t cd, std::string_view in, size_t growth) {
  if (cd == kNoConversion) return std::nullopt;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::string out(in.size() * growth, '\0');
  char* inPointer = const_cast<char*>(in.data());  // iconv's signature; it only reads
  size_t inLeft = in.size();
  char* outPointer = out.data();
  size_t outLeft = out.size();
  if (iconv(cd, &inPointer, &inLeft, &outPointer, &outLeft) == kFailed) return std::nullopt;
  out.resize(out.size() - outLeft);
  return out;
}

}  // namespace

struct GbkUtf8::Handles {
  iconv_t toUtf8 = iconv_open("UTF-8", "GBK");
  iconv_t toGbk = iconv_open("GBK", "UTF-8");
  ~Handles() {
    if (toUtf8 != kNoConversion) iconv_close(toUtf8);
    if (toGbk != kNoConversion) iconv_close(toGbk);
  }
};

GbkUtf8::GbkUtf8() : handles_(std::make_unique<Handles>()) {}
GbkUtf8::~GbkUtf8() = default;

bool GbkUtf8::ok() const {
  return handles_->toUtf8 != kNoConversion && handles_->toGbk != kNoConversion;
}

// A GBK character of one or two bytes takes at most three in UTF-8.
std::optional<std::string> GbkUtf8::convertToUtf8(std::string_view gbk) const {
  return convert(handles_->toUtf8, gbk, 3);
}

// A character takes at least one byte in UTF-8 and at most two in GBK.
std::optional<std::string> GbkUtf8::toGbk(std::string_view utf8) const {
  return convert(handles_->toGbk, utf8, 2);
}

}  // namespace mis
