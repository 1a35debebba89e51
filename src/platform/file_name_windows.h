// File names for the wide file functions of Windows.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mis {

// A file name as UTF-16. A name typed at the console is in the console's
// input code page when standard input is a console, else in the system's
// ANSI code page, as a plain fopen would take it; after
// takeFileNamesAsUtf8() every name is UTF-8. nullopt for bytes that are no
// text there.
std::optional<std::wstring> typedFileName(const std::string& name);

// The code page of those names (for names read back from a folder).
unsigned fileNameCodePage();

// The commands take their file names from the command line, which main reads
// as UTF-16 and hands on as UTF-8, so that any name reaches the file: call
// this before the first file is opened.
void takeFileNamesAsUtf8();

}  // namespace mis
