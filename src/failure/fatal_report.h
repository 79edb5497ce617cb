// The one report every failure ends in: five lines at the cursor in the current
// colour, a wait of up to 30 seconds that a key cuts short, and every file closed.
#pragma once

#include <string_view>

#include "platform/platform.h"

namespace tabulon {

// The report's fixed texts: its first line, what comes before the number and before the
// quoted message, its blank fourth line and its last line.
inline constexpr std::string_view kReportHeading = "A Fatal error has occured!!";
inline constexpr std::string_view kReportNumber = "Error number ";
inline constexpr std::string_view kReportMeaning = " Meaning:  \"";
inline constexpr std::string_view kReportBlank = " ";
inline constexpr std::string_view kReportWait = "Press any key or wait for 30 seconds";

// A run with a log gets the five lines and then `concern`, the line naming the file at
// fault, in its log, and no wait, since no key can come.
void ReportFatalError(Platform& platform, int number, std::string_view concern = {});

}  // namespace tabulon
