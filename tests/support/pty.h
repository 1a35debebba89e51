// Running the program under test in a pseudo-terminal (POSIX only), as a
// user at a terminal runs it: typed keys, its screen, signals, and a window
// that closes.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <string>
#include <vector>

namespace mis::test {

// Whether this system can make a pseudo-terminal (a container may have no
// /dev/pts); a test that needs one skips with kNoPseudoTerminals where not.
bool havePseudoTerminals();
inline constexpr const char* kNoPseudoTerminals = "pseudo-terminals are missing (no /dev/pts)";

struct PtyOptions {
  const char* locale = "C";
  std::vector<std::string> env;  // more NAME=value
  // Started as nohup starts a program: SIGHUP ignored.
  bool hangupIgnored = false;
  // Started as a shell with job control starts a job: in a process group of
  // its own that has the terminal, under a leader that waits for it, so that
  // Ctrl-Z stops it (an orphaned group is never stopped).
  bool job = false;
  std::vector<std::string> args;  // a command's
};

class PtySession {
 public:
  explicit PtySession(const std::string& cwd, const char* locale = "C")
      : PtySession(cwd, withLocale(locale)) {}
  PtySession(const std::string& cwd, const PtyOptions& options);
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Reads until `text` has appeared `times` times in all output so far. The
  // time allowed is generous: wine's first console on a busy machine takes
  // seconds to show anything, and a passing test never waits that long.
  bool waitFor(const std::string& text, int times = 1, int timeoutMs = 30000);
  // Reads whatever arrives within `ms`.
  void drain(int ms);
  // Under wine the console reads the terminal raw, where Enter is a CR, from
  // the program's first read on: what is typed before goes through the
  // terminal's own line editing.
  void type(std::string bytes);
  // Sends `sig` to the program.
  void signal(int sig);
  // Closes the terminal's other side, as closing its window does.
  void hangUp();
  // A job's: whether it stops within `timeoutMs`; and going on, as `fg`
  // has it.
  bool stopped(int timeoutMs = 10000);
  void continueJob();
  // The process's end: exit status, or 128 + signal; -1 when it has not
  // ended within `timeoutMs`. Once the program closes the terminal a read
  // returns at once, so the wait is measured in time, not in reads (a build
  // with sanitizers takes a while to exit after that).
  int wait(int timeoutMs = 10000);
  termios slaveSettings();
  int count(const std::string& text) const;
  std::string out;

 private:
  static PtyOptions withLocale(const char* locale) {
    PtyOptions options;
    options.locale = locale;
    return options;
  }
  void readSome(int ms);
  std::string raw_;
  bool launched_;
  bool job_;
  int master_ = -1;
  pid_t pid_ = -1;
};

// At the structure choice: chooses the store of `answer` ("1" or "2"),
// loads `file` and sets `password`, each typed after its prompt, and presses
// a key at the pause, up to the main menu. The listing may take up to
// `listingMs`.
void loadAtTerminal(PtySession& pty, const std::string& answer, const std::string& file,
                    const std::string& password, int listingMs = 30000);

}  // namespace mis::test
