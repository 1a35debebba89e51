// The system's rescue of the records (records/rescue.h): the places it
// tries, the names it gives, the blocks it writes and what it says are the
// same on every system; only the file calls are the system's
// (platform/rescue_files.h).
#pragma once

#include "records/rescue.h"

namespace mis {

// The one rescue of this process, whose exit hook the first call sets.
Rescue& systemRescue();

}  // namespace mis
