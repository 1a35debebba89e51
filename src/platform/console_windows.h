// Standard input in a Windows console, and UTF-8 text shown in its code
// page. (How the console's code page converts GBK output and typed record
// text is in console/codepage.h; text as UTF-16 in wide_windows.h.)
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/streams.h"

namespace mis {

// Lines typed at the console, read as UTF-16 (right in every code page, where
// byte reads lose UTF-8 input on some Windows versions) and handed on as bytes
// of `codePage`, each line with the CR LF the console ends it with.
class ConsoleLineInput : public InputSource {
 public:
  ConsoleLineInput(void* consoleHandle, unsigned codePage)
      : handle_(consoleHandle), codePage_(codePage) {}
  long read(char* buffer, size_t size) override;

 private:
  void* handle_;
  unsigned codePage_;
  std::string pending_;
  size_t pos_ = 0;
  wchar_t heldSurrogate_ = 0;  // the first half of a pair split between reads
};

// Text in UTF-8 (messages and help that name files given on the command
// line) shown on a console of code page `codePage`; each write is converted
// whole.
class Utf8ConsoleOutput : public OutputSink {
 public:
  Utf8ConsoleOutput(OutputSink& out, unsigned codePage) : out_(out), codePage_(codePage) {}
  void write(std::string_view bytes) override;
  int lost() const override { return out_.lost(); }

 private:
  OutputSink& out_;
  unsigned codePage_;
};

}  // namespace mis
