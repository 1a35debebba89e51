// Standard input and output in text mode, as a Windows program has them:
// "\n" goes out as CR LF, a CR LF coming in is one line end, and a Ctrl-Z
// ends the input. The console above sees only "\n", so its line discipline is
// the same on every system. Used by the Windows build; plain code, so it is
// tested everywhere.
#pragma once

#include <string>
#include <string_view>

#include "console/console.h"

namespace mis {

class TextModeInput : public InputSource {
 public:
  explicit TextModeInput(InputSource& raw) : raw_(raw) {}
  // `size` must leave room for two bytes: a CR held back from the last read
  // and the byte that decides what it was.
  long read(char* buffer, size_t size) override;

 private:
  InputSource& raw_;
  bool heldCr_ = false;  // the last read ended with a CR that may begin a CR LF
  bool ended_ = false;   // a Ctrl-Z came
};

class TextModeOutput : public OutputSink {
 public:
  explicit TextModeOutput(OutputSink& raw) : raw_(raw) {}
  void write(std::string_view bytes) override;
  int lost() const override { return raw_.lost(); }

 private:
  OutputSink& raw_;
  std::string translated_;
};

}  // namespace mis
