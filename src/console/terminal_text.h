// Text from outside (a file's bytes, a file name typed or given) on its way
// to a terminal. One loop decides which of its characters show as they are
// and which as "?", so that a crafted name or field cannot retitle, clear or
// answer for the terminal, nor turn the rest of its line around: C0 and DEL,
// C1 as a raw byte or in UTF-8, the bidirectional embeddings, overrides and
// isolates (U+202A to U+202E, U+2066 to U+2069), and in record text every
// byte that is no printable ASCII and no whole GBK character.
#pragma once

#include <string>
#include <string_view>

#include "platform/streams.h"

namespace mis {

// What a text is and where it goes.
enum class ShownAs {
  // UTF-8 (names, arguments, a CSV file's fields); a byte that begins no
  // character and is no control is a name's byte in another set, and shows.
  Utf8,
  // Record text (GBK) for a terminal that speaks GBK, a pipe or a file.
  Gbk,
  // Record text that the console converts for its terminal next: code page
  // 936's euro sign 0x80 shows too, as the conversion has it.
  GbkConverted,
  // Record text passed unconverted to a terminal of another set (the C
  // locale's): a byte from 0x80 to 0x9F is a C1 control there, even as half
  // of a GBK character, and such a character shows as one "?".
  GbkUnconverted,
};

// How record text shows on a screen that converts GBK or not, and whose
// terminal, if it is one, speaks a set that is neither GBK nor converted to.
inline ShownAs recordTextShown(bool converted, bool foreignTerminal) {
  return converted         ? ShownAs::GbkConverted
         : foreignTerminal ? ShownAs::GbkUnconverted
                           : ShownAs::Gbk;
}

// `text` as shown, written at `out`, which has room for one byte for each
// of its bytes; returns the end. It allocates nothing and calls only pure
// functions, so a signal handler may use it.
char* putShownText(std::string_view text, char* out, ShownAs as = ShownAs::Utf8);
std::string shownText(std::string_view text, ShownAs as = ShownAs::Utf8);

// Output for a terminal that writes UTF-8 text as shownText would, but
// keeps line ends (LF, and CR LF) as they are. A character cut by the end
// of one write is finished with the next.
class TerminalTextOutput : public OutputSink {
 public:
  explicit TerminalTextOutput(OutputSink& terminal) : terminal_(terminal) {}
  // What is still held (a CR, a character begun) goes as it stands.
  ~TerminalTextOutput() override;
  void write(std::string_view bytes) override;
  int lost() const override { return terminal_.lost(); }

 private:
  OutputSink& terminal_;
  std::string held_;
  std::string shown_;
};

}  // namespace mis
