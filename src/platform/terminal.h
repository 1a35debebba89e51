// The terminal under the console: the key pause and hidden typing.
//
// On a real terminal a key pause reads one key press without echo and without
// Enter, and the password questions turn echo off. When standard input is not
// a terminal (a pipe, a file) a pause goes on at once and echo is left alone,
// so scripts never block. Every change of the terminal's settings is undone on
// the way out, also when SIGINT, SIGTERM, SIGHUP or SIGQUIT end the program.
#pragma once

#include <functional>

namespace mis {

class Terminal {
 public:
  virtual ~Terminal() = default;
  // Waits for one key press and consumes all of its bytes; false when the
  // keyboard is gone (end of input). `ready` runs once the terminal takes
  // single keys (it shows the pending output), so a key pressed as soon as
  // the screen asks for it is never taken as line input.
  virtual bool waitKey(const std::function<void()>& ready) = 0;
  // Echo off takes effect before `ready` runs, for the same reason.
  virtual void setEcho(bool on, const std::function<void()>& ready) = 0;
  // Whether the terminal that standard input was is gone (its window closed,
  // its connection dropped): input that ended for that reason is a hangup.
  virtual bool hungUp() { return false; }
};

// Turns echo off for its lifetime.
class EchoOff {
 public:
  EchoOff(Terminal& terminal, const std::function<void()>& ready) : terminal_(terminal) {
    terminal_.setEcho(false, ready);
  }
  ~EchoOff() {
    terminal_.setEcho(true, [] {});
  }
  EchoOff(const EchoOff&) = delete;
  EchoOff& operator=(const EchoOff&) = delete;

 private:
  Terminal& terminal_;
};

}  // namespace mis
