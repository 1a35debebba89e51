// Setting the password with confirmation, and checking it. The password lives
// only in memory; it is typed with echo off on a terminal and compared whole.
#pragma once

#include <string>

namespace mis {

class Console;

void enterPassword(Console& console, std::string& password);
// 0 when the typed password matches, 1 when it does not.
int inputPassword(Console& console, const std::string& password);

}  // namespace mis
