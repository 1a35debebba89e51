// Terminal settings on POSIX: raw single-key reads and hidden typing, with
// an exit hook that puts the settings back before the program dies or stops.
#include "platform/terminal_posix.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cwchar>
#include <optional>

#include "platform/exit_hooks.h"

namespace mis {

namespace {

// Shared with the exit hook, which may only use async-signal-safe calls;
// changed under ExitHooksHeld.
int gFd = -1;
termios gSaved;
termios gActive;
bool gChanged = false;

void putSettingsBack() {
  if (gChanged) tcsetattr(gFd, TCSANOW, &gSaved);
}

// After a stop (`fg`), the settings of the read that was waiting.
void takeSettingsAgain() {
  if (gChanged) tcsetattr(gFd, TCSANOW, &gActive);
}

// Applies `mode` to the terminal for its lifetime.
class ModeGuard {
 public:
  ModeGuard(int fd, const termios& saved, const termios& mode) {
    {
      ExitHooksHeld held;
      gFd = fd;
      gSaved = saved;
      gActive = mode;
      gChanged = true;
    }
    setExitHook(ExitStep::Terminal, {putSettingsBack, takeSettingsAgain});
    tcsetattr(fd, TCSANOW, &mode);
  }
  ~ModeGuard() {
    tcsetattr(gFd, TCSANOW, &gSaved);
    {
      ExitHooksHeld held;
      gChanged = false;
    }
    setExitHook(ExitStep::Terminal, {});
  }
  ModeGuard(const ModeGuard&) = delete;
  ModeGuard& operator=(const ModeGuard&) = delete;

  // Changes the active mode while the guard holds (the timeout of a read).
  void change(const termios& mode) {
    {
      ExitHooksHeld held;
      gActive = mode;
    }
    tcsetattr(gFd, TCSANOW, &mode);
  }
};

// One byte; 0 when a timed read found none, -1 when the terminal is gone.
int readByte(int fd, unsigned char& byte) {
  for (;;) {
    ssize_t n = read(fd, &byte, 1);
    if (n == 1) return 1;
    if (n == 0) return 0;
    if (errno != EINTR) return -1;
  }
}

// How many more bytes the character that starts with `first` needs, in the
// locale's encoding; UTF-8 is assumed in the C locale, where terminals
// nowadays still send UTF-8 for a non-ASCII key.
int continuationBytes(unsigned char first) {
  if (MB_CUR_MAX > 1) return -1;  // decided with mbrlen by the caller
  if (first >= 0xF0) return 3;
  if (first >= 0xE0) return 2;
  if (first >= 0xC0) return 1;
  return 0;
}

// Hidden typing spans two calls (off, then on), so its guard lives here.
std::optional<ModeGuard> gEchoGuard;

}  // namespace

PosixTerminal::PosixTerminal(int fd) : fd_(fd), interactive_(isatty(fd) == 1) {}

PosixTerminal::~PosixTerminal() { gEchoGuard.reset(); }

bool PosixTerminal::waitKey(const std::function<void()>& ready) {
  termios saved;
  if (!interactive_ || tcgetattr(fd_, &saved) != 0) {
    ready();
    return true;
  }
  termios raw = saved;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  ModeGuard guard(fd_, saved, raw);
  ready();

  unsigned char byte;
  if (readByte(fd_, byte) != 1) return false;

  // The rest of a key that sends several bytes arrives at once; a short
  // timeout keeps a lone ESC from hanging.
  termios timed = raw;
  timed.c_cc[VMIN] = 0;
  timed.c_cc[VTIME] = 1;
  if (byte == 0x1b) {
    guard.change(timed);
    unsigned char next;
    if (readByte(fd_, next) != 1) return true;
    if (next == '[') {
      // CSI: parameters and intermediates, up to a final byte 0x40-0x7E.
      while (readByte(fd_, next) == 1 && !(next >= 0x40 && next <= 0x7e)) {
      }
    } else if (next == 'O') {
      readByte(fd_, next);
    }
    return true;
  }
  if (byte < 0x80) return true;
  guard.change(timed);
  int more = continuationBytes(byte);
  if (more >= 0) {
    for (int i = 0; i < more; ++i) {
      unsigned char next;
      if (readByte(fd_, next) != 1) break;
    }
    return true;
  }
  // A multibyte locale: read on while the character is incomplete.
  mbstate_t state{};
  char c = static_cast<char>(byte);
  size_t r = mbrlen(&c, 1, &state);
  while (r == static_cast<size_t>(-2)) {
    unsigned char next;
    if (readByte(fd_, next) != 1) break;
    c = static_cast<char>(next);
    r = mbrlen(&c, 1, &state);
  }
  return true;
}

bool PosixTerminal::hungUp() {
  // A terminal after a hangup answers every request with an error (EIO).
  termios settings;
  return interactive_ && tcgetattr(fd_, &settings) != 0;
}

void PosixTerminal::setEcho(bool on, const std::function<void()>& ready) {
  termios saved;
  if (interactive_ && !on && !gEchoGuard && tcgetattr(fd_, &saved) == 0) {
    termios hidden = saved;
    hidden.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
    gEchoGuard.emplace(fd_, saved, hidden);
  } else if (on) {
    gEchoGuard.reset();
  }
  ready();
}

}  // namespace mis
