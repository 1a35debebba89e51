// The command line: the two options, and every other argument refused with
// one line on standard error and status 2.
#include "commands/arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "platform/file_system.h"
#include "support/doubles.h"
#include "support/process.h"

namespace mis::test {
namespace {

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// "mis VERSION", then, when built from a checkout, " (COMMIT)": seven or more
// hexadecimal digits, "-dirty" after them where files differed from it.
bool isVersionLine(const std::string& line) {
  const std::string start = "mis " MIS_VERSION;
  if (line == start + "\n") return true;
  if (!line.starts_with(start + " (") || !line.ends_with(")\n")) return false;
  std::string commit = line.substr(start.size() + 2, line.size() - start.size() - 4);
  if (commit.ends_with("-dirty")) commit.resize(commit.size() - 6);
  return commit.size() >= 7 && commit.find_first_not_of("0123456789abcdef") == std::string::npos;
}

Outcome run(std::vector<const char*> args) {
  StringOutput screen, out, bytes, err;
  int status = runArguments(args, {screen, out, bytes, err, systemFileSystem()});
  EXPECT_EQ(screen.text + bytes.text, "");
  return {status, out.text, err.text};
}

TEST(Arguments, HelpAndVersion) {
  for (const char* help : {"--help", "-h"}) {
    Outcome r = run({help});
    EXPECT_EQ(r.status, 0) << help;
    EXPECT_TRUE(r.out.starts_with("Usage: mis\n")) << r.out;
    EXPECT_TRUE(r.out.ends_with("\n"));
    EXPECT_EQ(r.err, "");
  }
  // The commit, where there is one, is checked against git by version_test.sh.
  Outcome r = run({"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(isVersionLine(r.out)) << r.out;
  EXPECT_EQ(r.err, "");
}

TEST(Arguments, AnythingElseIsOneLineOnStandardError) {
  const struct {
    std::vector<const char*> args;
    std::string message;  // after "mis: ", before " (try 'mis --help')"
  } cases[] = {
      {{"-x"}, "unexpected argument '-x'"},
      {{"--"}, "unexpected argument '--'"},
      {{"-help"}, "unexpected argument '-help'"},
      {{"--Help"}, "unexpected argument '--Help'"},
      {{"--version=2"}, "unexpected argument '--version=2'"},
      {{"--help", "extra"}, "unexpected argument 'extra'"},
      {{"--version", "--help"}, "unexpected argument '--help'"},
      {{"class.dat"}, "unknown command 'class.dat'"},
      {{""}, "unknown command ''"},
      {{"extra", "--help"}, "unknown command 'extra'"},
  };
  for (const auto& c : cases) {
    Outcome r = run(c.args);
    EXPECT_EQ(r.status, kUsageError) << c.message;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "mis: " + c.message + " (try 'mis --help')\n");
  }
}

// main hands the arguments over and keeps the two streams apart; standard
// input is not read.
TEST(Arguments, RealBinary) {
  const struct {
    std::vector<std::string> args;
    int status;
    bool toOut;
  } cases[] = {
      {{"--version"}, 0, true},
      {{"-h"}, 0, true},
      {{"--bogus"}, 2, false},
  };
  for (const auto& c : cases) {
    ProcessOptions options;
    options.args = c.args;
    ProcessResult r = runMis("1\n", options);
    EXPECT_EQ(r.exitCode, c.status) << c.args[0];
    EXPECT_EQ(r.out.empty(), !c.toOut) << c.args[0];
    EXPECT_EQ(r.err.empty(), c.toOut) << c.args[0];
    EXPECT_EQ(r.out.find("Welcome"), std::string::npos);
  }
}

}  // namespace
}  // namespace mis::test
