// The Windows console under the console layer: a key pause reads one key
// with _getch, and the password questions turn ENABLE_ECHO_INPUT off on the
// console input handle. A change of the console's input mode is undone on
// the way out, also when Ctrl-C, Ctrl-Break or closing the window end the
// program (an exit hook). When standard input is no console (a
// pipe, a file) a pause goes on at once and echo is left alone, as on POSIX.
#pragma once

#include "platform/terminal.h"

namespace mis {

class WindowsTerminal : public Terminal {
 public:
  WindowsTerminal();  // the console of standard input, if it is one
  ~WindowsTerminal() override;
  bool interactive() const { return interactive_; }
  void* inputHandle() const { return input_; }
  bool waitKey(const std::function<void()>& ready) override;
  void setEcho(bool on, const std::function<void()>& ready) override;
  bool hungUp() override;

 private:
  void* input_;
  bool interactive_;
};

}  // namespace mis
