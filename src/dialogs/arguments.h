// The command line. The program itself asks for everything on standard input
// and takes no arguments; around it stand the options every command-line
// program is expected to know.
#pragma once

#include <span>

namespace mis {

class OutputSink;

// Exit status for a bad argument.
inline constexpr int kUsageError = 2;

// Handles the arguments after the program name (`args` must not be empty):
// "--help" or "-h" prints the usage text to `out`, "--version" the name and
// version; anything else is one line on `err`. Returns the exit status.
int runArguments(std::span<const char* const> args, OutputSink& out, OutputSink& err);

}  // namespace mis
