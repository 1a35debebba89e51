// How a record shows on the screen: its record line, printed by loading, the
// searches, deletion and change, and `mis list`. The columns are those of the
// text export, but the text fields show as screen text (putScreenText): a
// data file may come from anyone, and no byte of it may reach the terminal as
// a command.
#pragma once

#include "console/console.h"
#include "records/record.h"

namespace mis {

void printRecordLine(Console& console, const Data& record);

}  // namespace mis
