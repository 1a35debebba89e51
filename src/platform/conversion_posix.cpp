// Conversions with iconv.
#include "platform/conversion.h"

#include <cerrno>
#include <new>

#include "platform/memory.h"

namespace mis {

namespace {
const iconv_t kNoConversion = reinterpret_cast<iconv_t>(-1);
}  // namespace

Conversion::Conversion(Charset to, Charset from) : cd_(iconv_open(to, from)) {
  // Short of memory, iconv cannot load the conversion and may say that it
  // has none: then the system converts well enough, and memory is short.
  if (!ok() && (errno == ENOMEM || !memoryToSpare(kLoadingMemory))) throw std::bad_alloc();
}

Conversion::~Conversion() {
  if (ok()) iconv_close(cd_);
}

bool Conversion::ok() const { return cd_ != kNoConversion; }

std::optional<std::string> Conversion::convert(std::string_view text) const {
  if (!ok()) return std::nullopt;
  iconv(cd_, nullptr, nullptr, nullptr, nullptr);
  std::string out(text.size() * 2 + 16, '\0');
  char* in = const_cast<char*>(text.data());  // iconv's signature; it only reads
  size_t inLeft = text.size();
  size_t done = 0;
  // Through to the end of the text, then the end of the conversion (a set
  // with shift states puts its last shift there); the output grows as needed.
  for (bool ending = false;;) {
    char* to = out.data() + done;
    size_t toLeft = out.size() - done;
    size_t result = ending ? iconv(cd_, nullptr, nullptr, &to, &toLeft)
                           : iconv(cd_, &in, &inLeft, &to, &toLeft);
    done = out.size() - toLeft;
    if (result != static_cast<size_t>(-1)) {
      if (ending) break;
      ending = true;
      continue;
    }
    if (errno != E2BIG) return std::nullopt;  // EILSEQ, or EINVAL: a character cut off
    out.resize(out.size() * 2);
  }
  out.resize(done);
  return out;
}

}  // namespace mis
