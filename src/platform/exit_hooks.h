// What must be done before a signal (POSIX) or a console control event
// (Windows) ends the program, kept in one registry: the only place that
// installs signal handlers and console control handlers. Whatever ends the
// program, the hooks run in this order:
//
//   1. Terminal     the terminal's settings put back as the user had them;
//   2. Rescue       the records' unsaved edits written to a file (only for
//                   an end from outside: SIGHUP, SIGINT, SIGQUIT, SIGTERM,
//                   or any control event; never for a fault of the
//                   program's own, whose memory may be wrong);
//   3. Temporaries  the half-written files this process made removed;
//   4. Scratch      the scratch folder (platform/scratch_folder.h) removed
//                   with the files named in it;
//
// then the action found before the handler was installed takes the signal,
// the default action as a rule, which ends the program (on Windows: the next
// control handler, in the end the system's). A signal that was ignored when
// the handlers were installed (nohup's SIGHUP) stays ignored and runs no hook.
//
// On POSIX a stop (Ctrl-Z, SIGTSTP) runs the terminal's hook, stops, and
// once the program goes on (`fg`) runs its `resume`.
//
// A hook runs inside a signal handler (POSIX) or on a thread of the system's
// (Windows) while the program is anywhere: it uses only async-signal-safe
// calls, allocates nothing and takes no lock. What it reads is changed only
// under an ExitHooksHeld.
#pragma once

#ifndef _WIN32
#include <csignal>
#endif

namespace mis {

enum class ExitStep { Terminal, Rescue, Temporaries, Scratch };

struct ExitHook {
  void (*run)() = nullptr;
  // The terminal's only: after a stop, its settings taken again.
  void (*resume)() = nullptr;
};

// Puts `hook` in `step`'s place; an empty hook clears it. The handlers are
// in place while any hook is set, and the actions found are put back once
// none is.
void setExitHook(ExitStep step, ExitHook hook);

// While one lives, no hook runs: a signal or a control event waits, and
// then runs them. Hooks are set and their state changed under one, so that
// a hook never sees it half changed.
class ExitHooksHeld {
 public:
  ExitHooksHeld();
  ~ExitHooksHeld();
  ExitHooksHeld(const ExitHooksHeld&) = delete;
  ExitHooksHeld& operator=(const ExitHooksHeld&) = delete;

 private:
#ifndef _WIN32
  sigset_t before_;  // the signals that waited already
#endif
};

}  // namespace mis
