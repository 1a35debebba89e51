// The exit hooks on Windows: one console control handler (a closed window,
// Ctrl-C, Ctrl-Break, log-off, shut-down), which the system runs on a thread
// of its own while the program goes on. A lock that the handler holds while
// the hooks run, and that ExitHooksHeld takes, keeps them from seeing a
// change half made; it is a critical section, which the thread that holds it
// may take again.
#include "platform/exit_hooks.h"

#include <windows.h>

namespace mis {

namespace {

CRITICAL_SECTION& hooksLock() {
  static struct Lock {
    Lock() { InitializeCriticalSection(&section); }
    CRITICAL_SECTION section;
  } lock;
  return lock.section;
}

// Read by the handler and changed under the lock.
ExitHook gHooks[4];

// The handler is put in place and taken away only by the thread that sets
// the hooks, and never while it holds the lock: the system may hold its own
// list of handlers while a handler runs, and ours waits for the lock.
bool gInstalled = false;
thread_local int tHeld = 0;            // this thread's ExitHooksHeld
thread_local bool tUnmatched = false;  // hooks changed while they lived

BOOL WINAPI onControl(DWORD) {
  ExitHooksHeld held;
  for (const ExitHook& hook : gHooks) {
    if (hook.run != nullptr) hook.run();
  }
  // Not handled: the next handler, in the end the system's own, ends the
  // program as usual.
  return FALSE;
}

// The handler in place while any hook is set.
void matchHandler() {
  EnterCriticalSection(&hooksLock());
  bool wanted = false;
  for (const ExitHook& h : gHooks) wanted = wanted || h.run != nullptr;
  LeaveCriticalSection(&hooksLock());
  if (wanted != gInstalled) SetConsoleCtrlHandler(onControl, wanted ? TRUE : FALSE);
  gInstalled = wanted;
}

}  // namespace

void setExitHook(ExitStep step, ExitHook hook) {
  ExitHooksHeld held;  // its end puts the handler in place or takes it away
  gHooks[static_cast<int>(step)] = hook;
  tUnmatched = true;
}

ExitHooksHeld::ExitHooksHeld() {
  EnterCriticalSection(&hooksLock());
  ++tHeld;
}

ExitHooksHeld::~ExitHooksHeld() {
  bool last = --tHeld == 0;
  LeaveCriticalSection(&hooksLock());
  if (last && tUnmatched) {
    tUnmatched = false;
    matchHandler();
  }
}

}  // namespace mis
