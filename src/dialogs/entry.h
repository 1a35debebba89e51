// The record entry dialog shared by insertion and change in both stores:
// number, name, gender and score, each written into the record as soon as it
// is accepted. The serial is never part of it.
#pragma once

#include "records/record.h"

namespace mis {

class Console;

void enterRecord(Console& console, Data& record);

}  // namespace mis
