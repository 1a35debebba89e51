// A class list as a spreadsheet saves it, checked row by row before a data
// file is made from it: the records it holds, or every problem found, each
// with its row and a line of text that says what is wrong. It is a sheet of
// a workbook, or CSV in UTF-8, UTF-16 or GBK, separated by commas,
// semicolons or tabs; the first row that names the number, name, gender
// and score columns is its header, and what is above it is left out. The
// text export's tab-separated lines, which have no header, are one too.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "records/gbk_utf8.h"
#include "records/record.h"
#include "records/sheet.h"
#include "records/sheet_text.h"

namespace mis {

struct RosterMessage {
  // Only problems stop an import; a note or a warning tells what else the
  // user should know.
  enum class Kind { Problem, Warning, Note };
  size_t row;  // as the sheet counts its rows, from 1
  Kind kind;
  std::string text;
};

struct RosterImport {
  std::vector<Data> records;            // complete only when there is no problem
  std::vector<RosterMessage> messages;  // in the order of their lines
  size_t problems = 0;
  // How the file was read.
  std::string sheetName;  // a workbook's sheet; empty for CSV
  SheetEncoding encoding = SheetEncoding::Utf8;
  bool ambiguous = false;  // UTF-8 and GBK could not be told apart
  char separator = 0;      // 0 when its text could not be read, or for a workbook
  bool header = true;      // false for the text export's lines
  size_t headerRow = 0;    // where the header was found; 0 if nowhere
};

// A CSV file's bytes.
RosterImport readRoster(std::string_view bytes, const GbkUtf8& text);
// A workbook's sheet (numbers, dates and the like in their cells).
RosterImport readRoster(const Sheet& sheet, const GbkUtf8& text);

// How a roster was read, for the user: "read as GBK, separated by tabs,
// without a header", "sheet 'Class 3', the header on row 2".
std::string rosterForm(const RosterImport& roster);

// Text from a file or the command line as a message shows it: bytes that
// are no UTF-8 and every control character (shownText) become "?", and a
// long text is cut short.
std::string shortShownText(std::string_view text, size_t maxCharacters = 32);

}  // namespace mis
