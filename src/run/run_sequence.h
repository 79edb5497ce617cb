// One whole run, from the command line to the exit status: the steps in their
// fixed order, and the one place where a failure or a break ends it.
#pragma once

#include <string_view>

#include "platform/platform.h"

namespace tabulon {

// Exit status: 0 after a complete run, the error number after a fatal error,
// 128 plus the signal number after a break (130 for Ctrl+C).
int RunConversion(Platform& platform, std::string_view argument_text);

}  // namespace tabulon
