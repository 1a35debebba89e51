// Where the console's bytes come from and go to, and the standard streams of
// the real program behind them (streams_posix.cpp, console_windows.cpp).
#pragma once

#include <cstddef>
#include <string_view>

namespace mis {

class InputSource {
 public:
  virtual ~InputSource() = default;
  // Reads at most `size` bytes; 0 at the end of input, -1 on an error.
  virtual long read(char* buffer, size_t size) = 0;
};

class OutputSink {
 public:
  virtual ~OutputSink() = default;
  virtual void write(std::string_view bytes) = 0;
  // The error (an errno value) that lost the first part of the output that
  // did not reach its place, or closing it; 0 while all of it did.
  virtual int lost() const { return 0; }
};

// Standard input and output of the real program.
class FdInput : public InputSource {
 public:
  explicit FdInput(int fd) : fd_(fd) {}
  long read(char* buffer, size_t size) override;

 private:
  int fd_;
};

// A write that fails is dropped (the dialog goes on when nobody reads its
// output any more) and remembered.
class FdOutput : public OutputSink {
 public:
  explicit FdOutput(int fd) : fd_(fd) {}
  void write(std::string_view bytes) override;
  int lost() const override { return lost_; }
  // Closes the descriptor: a file system may report an earlier write's
  // failure only then.
  void close();

 private:
  int fd_;
  int lost_ = 0;
};

#ifndef _WIN32
// Before anything else is opened: a standard descriptor that was closed is
// opened on /dev/null the wrong way round, so that the files the program
// opens never take its place and output written to it fails, as it did, and
// is reported; and a write past a file-size limit fails with an error (an
// export says so) instead of ending the program (SIGXFSZ ignored).
void prepareStandardStreams();
// Output that nobody reads any more fails and is dropped (see FdOutput)
// instead of ending the program (SIGPIPE ignored).
void keepWritingToClosedPipes();
// Whether descriptor `fd` is a terminal.
bool isTerminal(int fd);
#endif

}  // namespace mis
