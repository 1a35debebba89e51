// Handlers for the signals that end the program, chained: the terminal's,
// the export's temporary's and the rescue of the records each do their part
// with async-signal-safe calls, then put back the action they found and
// raise the signal again, so that whichever was put in place last runs
// first and the default action ends the program last. A signal the user
// chose to ignore (nohup) stays ignored.
#pragma once

#include <csignal>
#include <span>

namespace mis {

// The set of `signals`.
inline sigset_t signalSet(std::span<const int> signals) {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : signals) sigaddset(&set, sig);
  return set;
}

// One handler's place in the chain: the actions it found.
class SignalChain {
 public:
  // Puts `handler` in place for each of `signals` that is not ignored,
  // keeping the action found; `blocked`, if given, waits while it runs.
  void install(const sigset_t& signals, void (*handler)(int), const sigset_t* blocked = nullptr) {
    struct sigaction ours {};
    ours.sa_handler = handler;
    if (blocked != nullptr) {
      ours.sa_mask = *blocked;
    } else {
      sigemptyset(&ours.sa_mask);
    }
    for (int sig = 1; sig < NSIG; ++sig) {
      if (sigismember(&signals, sig) != 1) continue;
      sigaction(sig, nullptr, &previous_[sig]);
      if (previous_[sig].sa_handler != SIG_IGN) sigaction(sig, &ours, nullptr);
    }
  }
  // Puts back the actions that install found.
  void restore(const sigset_t& signals) const {
    for (int sig = 1; sig < NSIG; ++sig) {
      if (sigismember(&signals, sig) == 1) sigaction(sig, &previous_[sig], nullptr);
    }
  }
  // For the handler, after its part: puts back the action found for `sig`
  // and raises it again, for that action to take once the handler returns.
  void passOn(int sig) const {
    sigaction(sig, &previous_[sig], nullptr);
    raise(sig);
  }

 private:
  struct sigaction previous_[NSIG];
};

// Keeps `signals` waiting for its lifetime.
class SignalsHeld {
 public:
  explicit SignalsHeld(const sigset_t& signals) { sigprocmask(SIG_BLOCK, &signals, &before_); }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t before_;
};

}  // namespace mis
