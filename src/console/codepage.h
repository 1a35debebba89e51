// The console's code page on a terminal that speaks another character set.
//
// Records hold GBK text, the code page of the console the program was made
// for. When the terminal uses another set (UTF-8, above all), what the
// console prints is converted from GBK to that set, and what the user types as
// record text is converted from it to GBK, so the gender labels and Chinese
// names show and can be typed as characters. File names and passwords are
// never converted, and files keep their GBK bytes.
//
// The terminal's set is named by the locale on POSIX (nl_langinfo(CODESET))
// and by the console's code page on Windows; the conversions are the GBK
// module's (gbk.h).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/gbk.h"
#include "platform/streams.h"

namespace mis {

// Converts what the user types into the record text the program stores (the
// console's code page); nullopt when the text cannot be held there. The
// default keeps every byte.
class TextCodec {
 public:
  virtual ~TextCodec() = default;
  virtual std::optional<std::string> toRecordText(std::string_view typed) const {
    return std::string(typed);
  }
};

#ifndef _WIN32
// True for a character set (as nl_langinfo(CODESET) names it) in which every
// byte passes unchanged: the C locale's and the GBK family.
bool passesGbkUnchanged(std::string_view codeset);
#endif

// Shows GBK output on a terminal of the set `terminal`. ASCII passes as it
// is; a character cut by the end of one buffer is finished with the next;
// every byte that cannot be shown (not GBK, or not in the terminal's set)
// becomes "?". A character still cut off when the sink is destroyed shows as
// "?".
//
// Each GBK character is converted once, by the system, and then taken from a
// table. The console does not write through this sink: it converts with it
// while it fills its own buffer and writes the result to the terminal, so
// its text is gone over once.
class GbkOutput : public OutputSink {
 public:
  GbkOutput(OutputSink& out, Charset terminal);
  ~GbkOutput() override;
  void write(std::string_view bytes) override;
  int lost() const override { return out_.lost(); }
  // False when the system cannot convert to the terminal's set.
  bool ok() const { return toTerminal_.ok(); }

  // Text grows by this much at most: a character of two bytes to seven, and
  // a converted piece may leave kSlack bytes of scratch behind its end.
  static constexpr size_t kGrowth = 4;
  static constexpr size_t kSlack = 8;
  // Converts the GBK text [p, end) into `out`, which has room for kGrowth
  // bytes for each byte of it and kSlack more; returns where it stopped: at
  // `end`, or, unless `last`, at a lead byte that ends the text and waits for
  // its trail byte.
  const char* convert(const char* p, const char* end, char*& out, bool last);
  // Where converted text goes.
  OutputSink& terminal() { return out_; }

 private:
  // A GBK character as the terminal shows it; empty until it is first
  // converted.
  struct Shown {
    uint8_t size = 0;
    char bytes[7];
  };
  static size_t code(const char* gbk, size_t length) {
    size_t first = static_cast<unsigned char>(gbk[0]);
    return length == 1 ? first : first | size_t{static_cast<unsigned char>(gbk[1])} << 8;
  }
  const Shown& shown(const char* gbk, size_t length) {
    Shown& s = table_[code(gbk, length)];
    if (s.size == 0) learn(gbk, length, s);
    return s;
  }
  void learn(const char* gbk, size_t length, Shown& shown);
  void append(const char* bytes, size_t size);
  void emit();

  OutputSink& out_;
  Conversion toTerminal_;
  // By the character's bytes as one number, the lead byte low (code()).
  std::vector<Shown> table_ = std::vector<Shown>(1 << 16);
  std::optional<char> carry_;  // a lead byte that ended the last buffer
  // Room for the conversion of one console block, so that a block normally
  // leaves in one write.
  std::vector<char> buffer_ = std::vector<char>(1 << 17);
  size_t used_ = 0;
};

// The GBK layer that `out` is, for a terminal of another set; null for any
// other sink. The console converts with it as it writes, instead of writing
// through it.
inline GbkOutput* gbkConversionOf(OutputSink& out) { return dynamic_cast<GbkOutput*>(&out); }

// Converts typed record text from the terminal's set to GBK; nullopt for
// text that GBK cannot hold or that is not valid in that set.
class GbkTextCodec : public TextCodec {
 public:
  explicit GbkTextCodec(Charset terminal);
  std::optional<std::string> toRecordText(std::string_view typed) const override;
  bool ok() const { return toGbk_.ok(); }

 private:
  Conversion toGbk_;
};

#ifndef _WIN32
// Both directions for a terminal of the set `codeset`; both null when its
// bytes pass unchanged, or when the system cannot convert to and from it (then the
// console stays as it is rather than convert one way only).
struct ConsoleCodepage {
  std::unique_ptr<GbkOutput> output;
  std::unique_ptr<GbkTextCodec> codec;
  // `out` is a `terminal` that gets GBK bytes unconverted though its set is
  // no GBK (the C locale's): record text then shows no byte it takes for a
  // control (ShownAs::GbkUnconverted).
  bool foreign = false;
};
ConsoleCodepage openConsoleCodepage(OutputSink& out, const char* codeset, bool terminal = false);
#endif

}  // namespace mis
