#include "platform/terminal_windows.h"

#include <conio.h>
#include <windows.h>

#include <cstdio>
#include <optional>

#include "platform/exit_hooks.h"

namespace mis {

namespace {

// Shared with the exit hook, which runs on a thread of its own while the
// program may be waiting in a read; changed under ExitHooksHeld.
HANDLE gInput = INVALID_HANDLE_VALUE;
DWORD gSavedMode = 0;
bool gChanged = false;

void putModeBack() {
  if (gChanged) SetConsoleMode(gInput, gSavedMode);
}

// Keeps the console's input mode as it is and puts it back when the guard
// ends, or first if a control event ends the program.
class ModeGuard {
 public:
  explicit ModeGuard(HANDLE input) {
    DWORD mode;
    if (!GetConsoleMode(input, &mode)) return;
    {
      ExitHooksHeld held;
      gInput = input;
      gSavedMode = mode;
      gChanged = true;
    }
    setExitHook(ExitStep::Terminal, {putModeBack});
  }
  ~ModeGuard() {
    if (!gChanged) return;
    SetConsoleMode(gInput, gSavedMode);
    {
      ExitHooksHeld held;
      gChanged = false;
    }
    setExitHook(ExitStep::Terminal, {});
  }
  ModeGuard(const ModeGuard&) = delete;
  ModeGuard& operator=(const ModeGuard&) = delete;
  DWORD saved() const { return gSavedMode; }
};

// Hidden typing spans two calls (off, then on), so its guard lives here.
std::optional<ModeGuard> gEchoGuard;

}  // namespace

WindowsTerminal::WindowsTerminal() : input_(GetStdHandle(STD_INPUT_HANDLE)) {
  DWORD mode;
  interactive_ = GetConsoleMode(input_, &mode) != 0;
}

WindowsTerminal::~WindowsTerminal() { gEchoGuard.reset(); }

bool WindowsTerminal::waitKey(const std::function<void()>& ready) {
  if (!interactive_) {
    ready();
    return true;
  }
  // _getch sets the input mode itself while it reads; the guard covers a
  // Ctrl-Break or a closed window in the meantime.
  ModeGuard guard(input_);
  ready();
  int key = _getch();
  if (key == EOF) return false;
  // Arrows, function keys and the like come as two codes, a first code of 0
  // or 0xE0 and the key's own; the pause takes both.
  if (key == 0 || key == 0xE0) _getch();
  return true;
}

bool WindowsTerminal::hungUp() {
  // The console of a window that was closed is no console any more.
  DWORD mode;
  return interactive_ && !GetConsoleMode(input_, &mode);
}

void WindowsTerminal::setEcho(bool on, const std::function<void()>& ready) {
  if (interactive_ && !on && !gEchoGuard) {
    gEchoGuard.emplace(input_);
    SetConsoleMode(input_, gEchoGuard->saved() & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
  } else if (on && gEchoGuard) {
    gEchoGuard.reset();
  }
  ready();
}

}  // namespace mis
