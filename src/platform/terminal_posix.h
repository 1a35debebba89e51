// The terminal of a POSIX system: raw single-key reads for the key pause and
// echo off for hidden typing, on the terminal of standard input if it is one.
#pragma once

#include "platform/terminal.h"

namespace mis {

class PosixTerminal : public Terminal {
 public:
  explicit PosixTerminal(int fd);
  ~PosixTerminal() override;
  bool interactive() const { return interactive_; }
  bool waitKey(const std::function<void()>& ready) override;
  void setEcho(bool on, const std::function<void()>& ready) override;
  bool hungUp() override;

 private:
  int fd_;
  bool interactive_;
};

}  // namespace mis
