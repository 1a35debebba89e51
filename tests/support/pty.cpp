#include "support/pty.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>

#include "support/process.h"

namespace mis::test {

namespace {

// Wine's console draws its screen with escape sequences: moves of the
// cursor to the right (ESC [ N C) stand for N spaces, every other control
// sequence (ESC [ ... final byte) and operating system command (ESC ] ...
// BEL) is dropped, and its lines end in CR CR LF. A sequence that is not
// complete stays as it is.
std::string screenText(const std::string& raw) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  std::string text;
  size_t i = 0;
  while (i < raw.size()) {
    size_t next = i + 1;
    if (raw[i] == '\x1b' && next < raw.size() && raw[next] == '[') {
      size_t end = next + 1;
      while (end < raw.size() && (digit(raw[end]) || raw[end] == ';' || raw[end] == '?')) ++end;
      size_t parameters = end;
      while (end < raw.size() && raw[end] >= ' ' && raw[end] <= '/') ++end;
      if (end < raw.size() && raw[end] >= '@' && raw[end] <= '~') {
        std::string count = raw.substr(next + 1, parameters - next - 1);
        if (raw[end] == 'C' && parameters == end &&
            std::all_of(count.begin(), count.end(), digit)) {
          text.append(count.empty() ? 1 : std::stoul(count), ' ');
        }
        i = end + 1;
        continue;
      }
    } else if (raw[i] == '\x1b' && next < raw.size() && raw[next] == ']') {
      size_t bell = raw.find('\x07', next);
      if (bell != std::string::npos) {
        i = bell + 1;
        continue;
      }
    }
    text += raw[i++];
  }
  std::string lines;
  for (size_t at = 0; at < text.size(); ++at) {
    if (text.compare(at, 3, "\r\r\n") != 0) lines += text[at];
  }
  return lines;
}

// In the terminal's session leader: runs `argv` as the terminal's
// foreground job and ends as it ends.
[[noreturn]] void startJob(std::vector<char*>& argv) {
  pid_t job = fork();
  if (job == 0) {
    setpgid(0, 0);
    // Started once it has the terminal, as a shell's job is.
    while (tcgetpgrp(STDIN_FILENO) != getpid()) usleep(1000);
    execv(argv[0], argv.data());
    _exit(127);
  }
  setpgid(job, job);
  tcsetpgrp(STDIN_FILENO, job);
  int status = 0;
  while (waitpid(job, &status, 0) < 0) {
  }
  if (WIFSIGNALED(status)) {
    ::signal(WTERMSIG(status), SIG_DFL);
    raise(WTERMSIG(status));
  }
  _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 127);
}

}  // namespace

bool havePseudoTerminals() {
  static const bool have = [] {
    int master = -1;
    int slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return false;
    close(master);
    close(slave);
    return true;
  }();
  return have;
}

PtySession::PtySession(const std::string& cwd, const PtyOptions& options)
    : launched_(programUnderTest().launched()), job_(options.job) {
  const std::vector<std::string>& command = programUnderTest().command;
  pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
  if (pid_ == 0) {
    if (chdir(cwd.c_str()) != 0) _exit(126);
    setenv("LC_ALL", options.locale, 1);
    for (const std::string& assignment : options.env) putenv(strdup(assignment.c_str()));
    if (options.hangupIgnored) ::signal(SIGHUP, SIG_IGN);
    // No core file from a SIGQUIT.
    rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    for (const std::string& arg : options.args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    if (options.job) startJob(argv);
    execv(argv[0], argv.data());
    _exit(127);
  }
}

PtySession::~PtySession() {
  if (pid_ > 0) {
    pid_t group = job_ ? tcgetpgrp(master_) : -1;
    if (group > 1 && group != pid_) killpg(group, SIGKILL);
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
}

bool PtySession::waitFor(const std::string& text, int times, int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // Only what arrives is searched again, so a listing of a million records
  // is waited for in linear time; wine's screen is read anew each time.
  int found = count(text);
  for (;;) {
    if (found >= times) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    size_t searched = out.size() < text.size() ? 0 : out.size() - text.size() + 1;
    readSome(50);
    if (launched_) {
      found = count(text);
      continue;
    }
    for (size_t at = out.find(text, searched); at != std::string::npos;
         at = out.find(text, at + 1)) {
      ++found;
    }
  }
}

void PtySession::drain(int ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < deadline) readSome(20);
}

void PtySession::type(std::string bytes) {
  if (launched_) {
    std::replace(bytes.begin(), bytes.end(), '\n', '\r');
    for (int i = 0; i < 250 && (slaveSettings().c_lflag & ICANON); ++i) readSome(20);
  }
  ASSERT_EQ(write(master_, bytes.data(), bytes.size()), (ssize_t)bytes.size());
}

void PtySession::signal(int sig) { kill(pid_, sig); }

void PtySession::hangUp() {
  close(master_);
  master_ = -1;
}

bool PtySession::stopped(int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    // The job leads its group, which has the terminal: its state is the
    // third field of its stat, T when stopped.
    std::ifstream stat("/proc/" + std::to_string(tcgetpgrp(master_)) + "/stat");
    std::string line;
    std::getline(stat, line);
    size_t end = line.rfind(')');
    if (end != std::string::npos && line.compare(end, 3, ") T") == 0) return true;
    readSome(20);
  }
  return false;
}

void PtySession::continueJob() {
  pid_t group = tcgetpgrp(master_);
  if (group > 1) killpg(group, SIGCONT);
}

int PtySession::wait(int timeoutMs) {
  drain(100);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  int status = 0;
  for (;;) {
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (std::chrono::steady_clock::now() > deadline) return -1;
    readSome(20);
    usleep(10000);
  }
}

termios PtySession::slaveSettings() {
  termios t{};
  tcgetattr(master_, &t);  // a pseudo-terminal's pair shares one set of settings
  return t;
}

int PtySession::count(const std::string& text) const {
  int n = 0;
  for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) ++n;
  return n;
}

void PtySession::readSome(int ms) {
  if (master_ < 0) {
    usleep(static_cast<useconds_t>(ms) * 1000);
    return;
  }
  fd_set set;
  FD_ZERO(&set);
  FD_SET(master_, &set);
  timeval tv{0, ms * 1000};
  if (select(master_ + 1, &set, nullptr, nullptr, &tv) > 0) {
    char buffer[1 << 16];
    ssize_t n = read(master_, buffer, sizeof buffer);
    if (n > 0 && launched_) {
      raw_.append(buffer, static_cast<size_t>(n));
      out = screenText(raw_);
    } else if (n > 0) {
      out.append(buffer, static_cast<size_t>(n));
    }
  }
}

void loadAtTerminal(PtySession& pty, const std::string& answer, const std::string& file,
                    const std::string& password, int listingMs) {
  pty.type(answer + "\n");
  ASSERT_TRUE(pty.waitFor("original file:"));
  pty.type(file + "\n");
  ASSERT_TRUE(pty.waitFor("finishing with \"enter\"", 1, listingMs));
  pty.type(password + "\n");
  ASSERT_TRUE(pty.waitFor("Input again to confirm:"));
  pty.type(password + "\n");
  ASSERT_TRUE(pty.waitFor("Initialization complete!"));
  pty.type("k");  // one key, no Enter
  ASSERT_TRUE(pty.waitFor("4-Exit"));
}

}  // namespace mis::test
