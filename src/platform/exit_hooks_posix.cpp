// The exit hooks on POSIX: one handler for every signal whose default action
// ends the program, and for SIGTSTP, which runs the hooks in their order and
// then gives the signal to the action it found.
#include "platform/exit_hooks.h"

#include <cerrno>
#include <csignal>

namespace mis {

namespace {

// The signals whose default action ends the program and that a handler can
// catch, the real-time ones aside.
constexpr int kEnding[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,   SIGBUS,  SIGFPE, SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGSYS, SIGXFSZ,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

sigset_t handledSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kEnding) sigaddset(&set, sig);
#ifdef SIGRTMIN
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigaddset(&set, sig);
#endif
  sigaddset(&set, SIGTSTP);
  return set;
}
const sigset_t kHandled = handledSignals();

// An end from outside: the user, the terminal or the system asks for it.
bool fromOutside(int sig) {
  return sig == SIGHUP || sig == SIGINT || sig == SIGQUIT || sig == SIGTERM;
}

// Read by the handler; changed only while the signals wait.
ExitHook gHooks[4];
struct sigaction gFound[NSIG];
bool gInstalled = false;

const ExitHook& hook(ExitStep step) { return gHooks[static_cast<int>(step)]; }

void onSignal(int sig);

struct sigaction ours() {
  struct sigaction action {};
  action.sa_handler = onSignal;
  action.sa_mask = kHandled;  // one signal's hooks at a time
  return action;
}

// Stops with the user's terminal settings in place, and goes on here after
// `fg`.
void stop() {
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigaction(SIGTSTP, &dfl, nullptr);
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
  raise(SIGTSTP);
  sigprocmask(SIG_BLOCK, &tstp, nullptr);
  struct sigaction action = ours();
  sigaction(SIGTSTP, &action, nullptr);
}

void onSignal(int sig) {
  int savedErrno = errno;
  if (hook(ExitStep::Terminal).run != nullptr) hook(ExitStep::Terminal).run();
  if (sig == SIGTSTP) {
    stop();
    if (hook(ExitStep::Terminal).resume != nullptr) hook(ExitStep::Terminal).resume();
    errno = savedErrno;
    return;
  }
  if (fromOutside(sig) && hook(ExitStep::Rescue).run != nullptr) hook(ExitStep::Rescue).run();
  if (hook(ExitStep::Temporaries).run != nullptr) hook(ExitStep::Temporaries).run();
  if (hook(ExitStep::Scratch).run != nullptr) hook(ExitStep::Scratch).run();
  // The action found takes the signal once this handler returns (it waits
  // until then).
  sigaction(sig, &gFound[sig], nullptr);
  raise(sig);
  errno = savedErrno;
}

void install() {
  struct sigaction action = ours();
  for (int sig = 1; sig < NSIG; ++sig) {
    if (sigismember(&kHandled, sig) != 1) continue;
    sigaction(sig, nullptr, &gFound[sig]);
    if (gFound[sig].sa_handler != SIG_IGN) sigaction(sig, &action, nullptr);
  }
}

void putBack() {
  for (int sig = 1; sig < NSIG; ++sig) {
    if (sigismember(&kHandled, sig) == 1) sigaction(sig, &gFound[sig], nullptr);
  }
}

}  // namespace

void setExitHook(ExitStep step, ExitHook hook) {
  ExitHooksHeld held;
  gHooks[static_cast<int>(step)] = hook;
  bool wanted = false;
  for (const ExitHook& h : gHooks) wanted = wanted || h.run != nullptr;
  if (wanted && !gInstalled) install();
  if (!wanted && gInstalled) putBack();
  gInstalled = wanted;
}

ExitHooksHeld::ExitHooksHeld() { sigprocmask(SIG_BLOCK, &kHandled, &before_); }

ExitHooksHeld::~ExitHooksHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }

}  // namespace mis
