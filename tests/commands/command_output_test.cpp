// The commands against a standard output that cannot take what they write:
// a full device, a closed descriptor, a file-size limit. Each says so in one
// line and ends with status 1; a reader that goes away (a pipe to head) ends
// the command without a word.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/fixture.h"

namespace mis::test {
namespace {

enum class Output { Full, Closed, Limited, ReaderGone, ReaderGoneSigpipeIgnored };

struct Ended {
  int status = -1;  // -1 when a signal ended it
  int signal = 0;
  std::string err;
};

// Runs build/mis with `args` in `folder`, its standard output as `output`
// says.
Ended runWith(Output output, const std::vector<std::string>& args, const std::string& folder) {
  int err[2], gone[2];
  if (pipe(err) != 0 || pipe(gone) != 0) return {};
  close(gone[0]);  // a pipe without a reader
  pid_t pid = fork();
  if (pid == 0) {
    close(err[0]);
    dup2(err[1], 2);
    if (chdir(folder.c_str()) != 0) _exit(126);
    signal(SIGPIPE, output == Output::ReaderGoneSigpipeIgnored ? SIG_IGN : SIG_DFL);
    switch (output) {
      case Output::Full:
        dup2(open("/dev/full", O_WRONLY), 1);
        break;
      case Output::Closed:
        close(1);
        break;
      case Output::Limited: {
        dup2(open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
        rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        break;
      }
      case Output::ReaderGone:
      case Output::ReaderGoneSigpipeIgnored:
        dup2(gone[1], 1);
        break;
    }
    std::vector<char*> argv = {const_cast<char*>(MIS_BINARY)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(MIS_BINARY, argv.data());
    _exit(127);
  }
  close(err[1]);
  close(gone[1]);
  Ended ended;
  char buffer[4096];
  for (ssize_t n; (n = read(err[0], buffer, sizeof buffer)) > 0;) {
    ended.err.append(buffer, static_cast<size_t>(n));
  }
  close(err[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) ended.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) ended.signal = WTERMSIG(status);
  return ended;
}

TEST(CommandOutput, LostOutputIsOneLineAndStatus1) {
  Fixture f(datagen::sampleClass());
  writeFile(f.file("in.csv"), "number,name,gender,score\nS1,Tom,M,90\n");
  const std::vector<std::vector<std::string>> commands = {
      {"list", "data.dat"},
      {"stats", "data.dat"},
      {"export", "data.dat", "-"},
      {"import", "--force", "in.csv", "new.dat"},
      {"help", "list"},
      {"--help"},
      {"--version"},
  };
  for (const auto& args : commands) {
    for (Output output : {Output::Full, Output::Closed}) {
      Ended r = runWith(output, args, f.path());
      const char* why = std::strerror(output == Output::Full ? ENOSPC : EBADF);
      EXPECT_EQ(r.status, 1) << args[0] << ", " << why << ", signal " << r.signal;
      EXPECT_EQ(r.err, "mis: cannot write standard output: " + std::string(why) + "\n") << args[0];
    }
  }
}

TEST(CommandOutput, ASizeLimitAndAReaderThatGoesAway) {
  Fixture f(datagen::randomRecords(20000));
  Ended r = runWith(Output::Limited, {"list", "data.dat"}, f.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "mis: cannot write standard output: " + std::string(std::strerror(EFBIG)) + "\n");
  // As for any program at the left of `| head`: SIGPIPE ends it, and where
  // that signal is ignored, the failed write does, with status 1.
  r = runWith(Output::ReaderGone, {"list", "data.dat"}, f.path());
  EXPECT_EQ(r.signal, SIGPIPE);
  EXPECT_EQ(r.err, "");
  r = runWith(Output::ReaderGoneSigpipeIgnored, {"list", "data.dat"}, f.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "");
}

}  // namespace
}  // namespace mis::test
