// Setting the password with confirmation, and checking it. The password lives
// only in memory; it is typed with echo off on a terminal and compared whole.
#pragma once

#include <string>

namespace mis {

class Console;

// The result of one password check; the values are those of the check's
// small-integer form (0 when it matches).
enum class PasswordCheck { Match = 0, Mismatch = 1 };

// Asks for a new password and its confirmation until the two agree.
void enterPassword(Console& console, std::string& password);
// One attempt; on a mismatch its error line is printed.
PasswordCheck inputPassword(Console& console, const std::string& password);

}  // namespace mis
