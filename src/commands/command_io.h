// What every command writes to and reads from, and the exit statuses of the
// command line.
#pragma once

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
  // The screen is a terminal that takes GBK bytes unconverted, though its
  // set is another (terminal_text.h).
  bool foreignTerminal = false;
};

}  // namespace mis
