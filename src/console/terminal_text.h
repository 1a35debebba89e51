// Text from outside (a file's bytes, a file name typed or given) on its way
// to a terminal: every control character shows as "?", so that a crafted
// name or field cannot retitle, clear or answer for the terminal, nor turn
// the rest of its line around. The controls are C0 and DEL, C1 as a raw
// byte or as UTF-8, and the bidirectional embeddings, overrides and isolates
// in UTF-8 (U+202A to U+202E, U+2066 to U+2069). Other bytes pass as they
// are, a UTF-8 character whole.
#pragma once

#include <string>
#include <string_view>

#include "console/console.h"

namespace mis {

// `text` with its control characters as "?".
std::string terminalText(std::string_view text);

// Output for a terminal that writes what it is given as terminalText would,
// but keeps line ends (LF, and CR LF) as they are. A character cut by the
// end of one write is finished with the next.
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
