// The command line. Without arguments the program is its dialog, which asks
// for everything on standard input. With arguments it is one of the
// commands beside the dialog (list, stats, export, import, help), or one of
// the options every command-line program is expected to know. One table
// holds the commands: name, operands, help, and what runs them.
#pragma once

#include <span>

#include "commands/command_io.h"

namespace mis {

class OutputSink;

// Handles the arguments after the program name (`args` must not be empty)
// and returns the exit status.
int runArguments(std::span<const char* const> args, const CommandIo& io);

// The exit status once standard output (`out`) is closed: `status` where
// all of it was written; else kFailed, with one line on standard error that
// says why (a full disk, a size limit, a closed descriptor), or none where
// the reader went away (a pipe to `head`), whose end ends the command.
int checkedStatus(int status, const OutputSink& out, OutputSink& err);

}  // namespace mis
