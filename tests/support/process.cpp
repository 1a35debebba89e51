/*
 * Runs a program as a child process, feeding its input and collecting its output and errors
 * through pipes until both end or time runs out. programUnderTest() reads the environment once and
 * keeps the answer for later runs. runMis() uses it and converts line ends both ways where needed,
 * while runNativeMis() goes straight to the built binary.
 */
#include "support/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace mis::test {

ProcessResult runProcess(const std::string& program, std::string_view input,
                         const ProcessOptions& options) {
  int in[2], out[2], err[2];
  // Close-on-exec keeps the child from holding the write end of its own input, which would hide
  // the end of input from it. The copies made by dup2 stay open.
  if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC)) {
    throw std::runtime_error("pipe");
  }
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
    for (const std::string& assignment : options.env) putenv(strdup(assignment.c_str()));
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : options.args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // An ignored signal stays ignored across exec, and the parent ignores SIGPIPE after its first
    // run.
    signal(SIGPIPE, SIG_DFL);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  // While the parent held these write ends, its reads would never see the end of the output.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  signal(SIGPIPE, SIG_IGN);
  // A blocking write of a large input could hang both sides: the child waiting for its output to
  // be read, the parent for its input to be taken.
  fcntl(in[1], F_SETFL, O_NONBLOCK);

  ProcessResult result;
  size_t written = 0;
  bool inOpen = true, outOpen = true, errOpen = true;
  if (input.empty()) {
    close(in[1]);
    inOpen = false;
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options.timeoutSeconds);
  char buffer[1 << 16];
  while (outOpen || errOpen) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      break;
    }
    pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {inOpen ? in[1] : -1, POLLOUT, 0}};
    // The 200 ms limit brings the loop back to the deadline check even when the child is silent.
    if (poll(fds, 3, 200) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      bool& open = i == 0 ? outOpen : errOpen;
      if (!open || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n <= 0) {
        open = false;
      } else {
        (i == 0 ? result.out : result.err).append(buffer, static_cast<size_t>(n));
      }
    }
    if (inOpen && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t n = write(in[1], input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<size_t>(n);
      // An error other than a full pipe, such as a child that closed its input, gives up the rest
      // of the input.
      if (n < 0 && errno != EAGAIN) written = input.size();
      if (written == input.size()) {
        close(in[1]);
        inOpen = false;
      }
    }
  }
  if (inOpen) close(in[1]);
  close(out[0]);
  close(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

const ProgramUnderTest& programUnderTest() {
  static const ProgramUnderTest program = [] {
    ProgramUnderTest p;
    const char* launcher = std::getenv("MIS_LAUNCHER");
    const char* other = std::getenv("MIS_PROGRAM");
    const char* lineEnd = std::getenv("MIS_LINE_END");
    if (other != nullptr && *other != '\0') {
      // The launcher counts only together with MIS_PROGRAM; the built binary runs without it.
      if (launcher != nullptr && *launcher != '\0') p.command.push_back(launcher);
      p.command.push_back(other);
    } else {
      p.command.push_back(MIS_BINARY);
    }
    p.crlf = lineEnd != nullptr && std::string_view(lineEnd) == "crlf";
    return p;
  }();
  return program;
}

ProcessResult runMis(std::string_view input, const ProcessOptions& options) {
  const ProgramUnderTest& program = programUnderTest();
  ProcessOptions launched = options;
  // command[0] is what gets executed; with a launcher, the program's path goes ahead of the test's
  // own arguments.
  launched.args.insert(launched.args.begin(), program.command.begin() + 1, program.command.end());
  if (!program.crlf) return runProcess(program.command[0], input, launched);

  ProcessResult r = runProcess(program.command[0], withCrLf(input), launched);
  std::string lines = withoutCrLf(r.out);
  // A bare LF shows up here: "a\n" stays "a\n" in `lines` but turns into "a\r\n" on the way back.
  EXPECT_EQ(r.out, withCrLf(lines)) << "every line ends in CR LF";
  r.out = std::move(lines);
  return r;
}

ProcessResult runNativeMis(std::string_view input, const ProcessOptions& options) {
  return runProcess(MIS_BINARY, input, options);
}

}  // namespace mis::test
