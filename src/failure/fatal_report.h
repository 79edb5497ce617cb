// The one report every failure on the screen ends in: five lines at the cursor in the
// current colour, then a wait of up to 30 seconds that a key cuts short.
#pragma once

#include <string_view>

#include "platform/console.h"
#include "platform/keyboard.h"

namespace tabulon {

// The report's fixed texts: its first line, what comes before the number and before the
// quoted message, its blank fourth line and its last line.
inline constexpr std::string_view kReportHeading = "A Fatal error has occured!!";
inline constexpr std::string_view kReportNumber = "Error number ";
inline constexpr std::string_view kReportMeaning = " Meaning:  \"";
inline constexpr std::string_view kReportBlank = " ";
inline constexpr std::string_view kReportWait = "Press any key or wait for 30 seconds";

// The five lines, handed to the screen before the wait.
void ReportFatalError(Console& console, Keyboard& keyboard, int number);

}  // namespace tabulon
