// The exit hooks' registry on POSIX, each case in a child process of its own
// in a process group of its own (so that a stop really stops it): which
// hooks a signal runs, in which order, and what ends the child then.
#include "platform/exit_hooks.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <string>

namespace mis::test {
namespace {

// Each hook writes its letter where the parent reads: T (terminal), t (the
// terminal's resume), R (rescue), X (temporaries), S (scratch folder).
int gOut = -1;
void say(char letter) {
  if (write(gOut, &letter, 1) != 1) _exit(120);
}
void terminal() { say('T'); }
void resume() { say('t'); }
void rescue() { say('R'); }
void temporaries() { say('X'); }
void scratch() { say('S'); }
void found(int sig) {
  say('F');
  signal(sig, SIG_DFL);
  raise(sig);
}

void setAll() {
  setExitHook(ExitStep::Scratch, {scratch});
  setExitHook(ExitStep::Temporaries, {temporaries});
  setExitHook(ExitStep::Rescue, {rescue});
  setExitHook(ExitStep::Terminal, {terminal, resume});
}

struct Case {
  const char* name;
  std::function<void()> run;  // in the child
  std::string said;           // the hooks' letters; "|" where the child was stopped
  int endedBy;                // the signal that ends the child, 0 when it exits
};

// What is in the pipe now.
std::string drain(int fd) {
  std::string text;
  char buffer[64];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  return text;
}

TEST(ExitHooks, RunInTheirOrderThenTheActionFoundTakesTheSignal) {
  const Case cases[] = {
      {"SIGTERM", [] { setAll(), raise(SIGTERM); }, "TRXS", SIGTERM},
      {"SIGHUP", [] { setAll(), raise(SIGHUP); }, "TRXS", SIGHUP},
      {"SIGINT", [] { setAll(), raise(SIGINT); }, "TRXS", SIGINT},
      {"SIGQUIT", [] { setAll(), raise(SIGQUIT); }, "TRXS", SIGQUIT},
      // A fault of the program's own, or a signal no user sends to end it:
      // no rescue from memory that may be wrong.
      {"SIGILL", [] { setAll(), raise(SIGILL); }, "TXS", SIGILL},
#ifndef MIS_SANITIZED
      // (AddressSanitizer takes a SIGSEGV itself, to report it.)
      {"SIGSEGV", [] { setAll(), raise(SIGSEGV); }, "TXS", SIGSEGV},
#endif
      {"SIGUSR1", [] { setAll(), raise(SIGUSR1); }, "TXS", SIGUSR1},
      {"SIGPIPE", [] { setAll(), raise(SIGPIPE); }, "TXS", SIGPIPE},
      // Set in any order, they run in theirs.
      {"set the other way round",
       [] {
         setExitHook(ExitStep::Terminal, {terminal});
         setExitHook(ExitStep::Rescue, {rescue});
         setExitHook(ExitStep::Temporaries, {temporaries});
         setExitHook(ExitStep::Scratch, {scratch});
         raise(SIGTERM);
       },
       "TRXS", SIGTERM},
      {"only a rescue", [] { setExitHook(ExitStep::Rescue, {rescue}), raise(SIGTERM); }, "R",
       SIGTERM},
      {"a handler found before runs after the hooks",
       [] { signal(SIGUSR2, found), setAll(), raise(SIGUSR2); }, "TXSF", SIGUSR2},
      {"an ignored signal stays ignored", [] { signal(SIGHUP, SIG_IGN), setAll(), raise(SIGHUP); },
       "", 0},
      {"all cleared: the default action again",
       [] {
         setAll();
         for (ExitStep step :
              {ExitStep::Terminal, ExitStep::Rescue, ExitStep::Temporaries, ExitStep::Scratch}) {
           setExitHook(step, {});
         }
         raise(SIGTERM);
       },
       "", SIGTERM},
      {"one cleared", [] { setAll(), setExitHook(ExitStep::Rescue, {}), raise(SIGTERM); }, "TXS",
       SIGTERM},
      // The signal waits while the hooks are held, then runs them.
      {"held",
       [] {
         setAll();
         ExitHooksHeld held;
         raise(SIGTERM);
         say('H');
       },
       "HTRXS", SIGTERM},
      // Ctrl-Z: the terminal's hook, the stop, and its resume after `fg`;
      // the program goes on.
      {"SIGTSTP", [] { setAll(), raise(SIGTSTP), say('.'); }, "T|t.", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    pid_t pid = fork();
    if (pid == 0) {
      close(pipeEnds[0]);
      setpgid(0, 0);
      rlimit noCore{0, 0};
      setrlimit(RLIMIT_CORE, &noCore);
      gOut = pipeEnds[1];
      c.run();
      _exit(0);
    }
    close(pipeEnds[1]);
    fcntl(pipeEnds[0], F_SETFL, O_NONBLOCK);
    std::string said;
    int status = 0;
    while (waitpid(pid, &status, WUNTRACED) == pid && WIFSTOPPED(status)) {
      said += drain(pipeEnds[0]) + "|";
      kill(pid, SIGCONT);
    }
    said += drain(pipeEnds[0]);
    close(pipeEnds[0]);
    EXPECT_EQ(said, c.said);
    if (c.endedBy != 0) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.endedBy) << status;
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
  }
}

}  // namespace
}  // namespace mis::test
