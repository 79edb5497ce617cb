// The one report every failure ends in: five lines at the cursor in the current
// colour, a wait of up to 30 seconds that a key cuts short, and every file closed.
// A run that logs writes the five lines and the file at fault to its log, and goes on
// without a wait, since no key can come.
#pragma once

#include <string_view>

#include "platform/platform.h"

namespace tabulon {

// `concern` is the line naming the file at fault; only a log shows it.
void ReportFatalError(Platform& platform, int number, std::string_view concern = {});

}  // namespace tabulon
