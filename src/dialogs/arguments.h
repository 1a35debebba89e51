// The command line. Without arguments the program is its dialog, which asks
// for everything on standard input. With arguments it is one of the
// commands beside the dialog (list, stats, export, import, help), or one of
// the options every command-line program is expected to know.
#pragma once

#include <span>
#include <string_view>

namespace mis {

class OutputSink;
class FileSystem;

// Exit statuses of the command line.
inline constexpr int kDone = 0;
inline constexpr int kFailed = 1;  // a file could not be read or written, or bad CSV
inline constexpr int kUsageError = 2;

// What a command says, and all it says, when memory runs out.
inline constexpr std::string_view kNotEnoughMemory = "mis: not enough memory\n";

// Where a command writes. The three views of standard output go to the same
// place; they differ in what they convert.
struct CommandIo {
  // Record lines and the statistics: GBK, converted to the terminal's set
  // like the dialog's screen.
  OutputSink& screen;
  // Text in the terminal's own set: help, and lines that name files.
  OutputSink& out;
  // Byte for byte: a CSV export to "-", with the CR LF it carries.
  OutputSink& bytes;
  // Standard error: every message, each one line beginning "mis: " (the
  // problems of a CSV file begin with its name and line instead).
  OutputSink& err;
  // Where the data files and rosters are read and written.
  FileSystem& files;
  // The screen shows block characters (a UTF-8 terminal); else bars are "#".
  bool blocks = false;
};

// Handles the arguments after the program name (`args` must not be empty)
// and returns the exit status.
int runArguments(std::span<const char* const> args, const CommandIo& io);

// The exit status once standard output (`out`) is closed: `status` where
// all of it was written; else kFailed, with one line on standard error that
// says why (a full disk, a size limit, a closed descriptor), or none where
// the reader went away (a pipe to `head`), whose end ends the command.
int checkedStatus(int status, const OutputSink& out, OutputSink& err);

}  // namespace mis
