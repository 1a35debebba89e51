// How a record shows on the screen: its record line, printed by loading, the
// searches, deletion and change (see formatScreenLine).
#pragma once

#include "console/console.h"
#include "records/record.h"

namespace mis {

void printRecordLine(Console& console, const Data& record);

}  // namespace mis
