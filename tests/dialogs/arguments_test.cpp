// The command line: the two options, and every other argument refused with
// one line on standard error and status 2.
#include "dialogs/arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "support/doubles.h"
#include "support/process.h"

namespace mis::test {
namespace {

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

Outcome run(std::vector<const char*> args) {
  StringOutput out, err;
  int status = runArguments(args, out, err);
  return {status, out.text, err.text};
}

TEST(Arguments, HelpAndVersion) {
  for (const char* help : {"--help", "-h"}) {
    Outcome r = run({help});
    EXPECT_EQ(r.status, 0) << help;
    EXPECT_TRUE(r.out.starts_with("Usage: mis [--help | --version]\n")) << r.out;
    EXPECT_TRUE(r.out.ends_with("\n"));
    EXPECT_EQ(r.err, "");
  }
  Outcome r = run({"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "mis " MIS_VERSION "\n");
  EXPECT_EQ(r.err, "");
}

TEST(Arguments, AnythingElseIsOneLineOnStandardError) {
  const struct {
    std::vector<const char*> args;
    std::string named;  // the argument the message names
  } cases[] = {
      {{"-x"}, "-x"},
      {{"class.dat"}, "class.dat"},
      {{""}, ""},
      {{"--"}, "--"},
      {{"-help"}, "-help"},
      {{"--Help"}, "--Help"},
      {{"--version=2"}, "--version=2"},
      {{"--help", "extra"}, "extra"},
      {{"--version", "--help"}, "--help"},
      {{"extra", "--help"}, "extra"},
  };
  for (const auto& c : cases) {
    Outcome r = run(c.args);
    EXPECT_EQ(r.status, kUsageError) << c.named;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "mis: unexpected argument '" + c.named + "' (try 'mis --help')\n");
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
