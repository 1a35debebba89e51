// File names typed at the console, for the wide file functions of Windows.
#pragma once

#include <optional>
#include <string>

namespace mis {

// A typed file name as UTF-16. Its bytes are in the console's input code
// page when standard input is a console, else in the system's ANSI code page,
// as a plain fopen would take them; nullopt when they are no text there.
std::optional<std::wstring> typedFileName(const std::string& name);

}  // namespace mis
