// A class list as a table of cells, the common ground of the files a roster
// is read from: a CSV file gives rows of text cells, a workbook (.xlsx, .ods)
// rows of cells as its sheet holds them. Rows are counted as the sheet
// counts them, so that a message names the row the user sees.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace mis {

struct SheetCell {
  enum class Kind { Empty, Text, Number, Date, Boolean, Error };
  Kind kind = Kind::Empty;
  // UTF-8. Text: the text itself. Number: as the sheet shows it where its
  // format pads it with zeros ("0012301"), else in its shortest decimal
  // form ("92" for 92.0, "87.5"). Date, Boolean, Error: as the sheet shows
  // them, for messages.
  std::string text;
};

struct SheetRow {
  size_t row = 0;                // counting from 1, as the sheet does
  std::vector<SheetCell> cells;  // from the first column; trailing empty cells may be missing
};

struct Sheet {
  std::string name;            // the worksheet's name; empty for a CSV file
  std::vector<SheetRow> rows;  // in order; rows with no cell may be missing
};

}  // namespace mis
