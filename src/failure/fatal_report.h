// The one report every failure ends in: five lines at the cursor in the current
// colour, a wait of up to 30 seconds that a key cuts short, and every file closed.
#pragma once

#include "platform/platform.h"

namespace tabulon {

void ReportFatalError(Platform& platform, int number);

}  // namespace tabulon
