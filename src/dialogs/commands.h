// The commands beside the dialog, for scripts and spreadsheets: list and
// stats show a data file, export writes it as CSV, import makes one from
// CSV, help explains them. Each is an entry of one table: its name, what it
// takes, its help and what it does.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "dialogs/arguments.h"

namespace mis {

// Whether `name` is one of the commands ("help" included).
bool isCommand(std::string_view name);

// Runs the command `args[0]` (one of the commands) with the arguments after
// it; returns the exit status.
int runCommand(std::span<const char* const> args, const CommandIo& io);

// A file name or an argument as a message shows it: control characters
// would act on the terminal, so they show as "?" (see terminal_text.h).
std::string shownName(std::string_view name);

// The commands' lines of the usage text: name, operands and what it does.
std::string commandSummary();

}  // namespace mis
