// One whole run, from the configuration's path to the exit status: the steps in their
// fixed order, and the one place where a failure or a break ends it.
#pragma once

#include <string_view>

#include "platform/platform.h"
#include "run/progress.h"

namespace tabulon {

// Converts with the configuration file `config_path` (empty when none was named),
// showing the run on `progress`. Exit status: 0 after a complete run, the error number
// after a failure, 128 plus the signal number after a break (130 for Ctrl+C).
int RunConversion(Platform& platform, Progress& progress, std::string_view config_path);

}  // namespace tabulon
