/*
 * Builds the report's five lines once, then hands them either to the log, when the platform has
 * one, and returns without waiting, or to the console ahead of the timed key wait.
 */
#include "failure/fatal_report.h"

#include <chrono>
#include <string>

#include "failure/error_texts.h"

namespace tabulon {

void ReportFatalError(Platform& platform, int number, std::string_view concern) {
  const std::string lines[] = {
      std::string(kReportHeading),
      std::string(kReportNumber) + std::to_string(number),
      std::string(kReportMeaning) + std::string(ErrorText(number)) + "\"",
      std::string(kReportBlank),
      std::string(kReportWait),
  };
  if (Log* const log = platform.log) {
    for (const std::string& line : lines) log->Trouble(line);
    // Only the log is given the concern; the console shows the five lines alone.
    if (!concern.empty()) log->Trouble(concern);
    return;
  }
  Console& console = platform.console;
  for (const std::string& line : lines) console.WriteLine(line);
  console.Flush();
  platform.keyboard.WaitForKeyOrTimeout(std::chrono::seconds(30));
}

}  // namespace tabulon
