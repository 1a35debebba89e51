// The console's code page on a terminal that speaks another character set.
//
// Records hold GBK text, the code page of the console the program was made
// for. When the user's locale names another set (UTF-8, above all), what the
// console prints is converted from GBK to that set, and what the user types as
// record text is converted from it to GBK, so the gender labels and Chinese
// names show and can be typed as characters. File names and passwords are
// never converted, and files keep their GBK bytes.
#pragma once

#include <iconv.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"

namespace mis {

// True for a character set (as nl_langinfo(CODESET) names it) in which every
// byte passes unchanged: the C locale's and the GBK family.
bool passesGbkUnchanged(std::string_view codeset);

// An iconv conversion, closed with its owner.
class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Iconv() {
    if (ok()) iconv_close(cd_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

// Shows GBK output on a terminal of the set `codeset`. ASCII passes as it is;
// a character cut by the end of one buffer is finished with the next; every
// byte that cannot be shown (not GBK, or not in the terminal's set) becomes
// one "?". A character still cut off when the sink is destroyed shows as "?".
//
// iconv converts each GBK character once, the first time it is met; after
// that it is a table look-up, so that a listing of a million records, every
// line with a GBK gender label, costs little more than its ASCII.
class GbkOutput : public OutputSink {
 public:
  GbkOutput(OutputSink& out, const char* codeset);
  ~GbkOutput() override;
  bool ok() const { return toTerminal_.ok(); }
  void write(std::string_view bytes) override;

 private:
  // One GBK character as the terminal shows it.
  struct Shown {
    uint8_t size = 0;  // 0 until converted
    char bytes[7];
  };
  const Shown& shown(const char* gbk, size_t length);
  void append(const char* bytes, size_t size);
  void emit();

  OutputSink& out_;
  Iconv toTerminal_;
  std::vector<Shown> table_;   // by the character's bytes, a lead byte high
  std::optional<char> carry_;  // a lead byte that ended the last buffer
  std::vector<char> buffer_;
  size_t used_ = 0;
};

// Converts typed record text from the terminal's set `codeset` to GBK;
// nullopt for text that GBK cannot hold or that is not valid in that set.
class GbkTextCodec : public TextCodec {
 public:
  explicit GbkTextCodec(const char* codeset) : toGbk_("GBK", codeset) {}
  bool ok() const { return toGbk_.ok(); }
  std::optional<std::string> toRecordText(std::string_view typed) const override;

 private:
  Iconv toGbk_;
};

// Both directions for a terminal of the set `codeset`; both null when its
// bytes pass unchanged, or when iconv cannot convert to and from it (then the
// console stays as it is rather than convert one way only).
struct ConsoleCodepage {
  std::unique_ptr<GbkOutput> output;
  std::unique_ptr<GbkTextCodec> codec;
};
ConsoleCodepage openConsoleCodepage(OutputSink& out, const char* codeset);

}  // namespace mis
