#include "failure/fatal_report.h"

#include <chrono>
#include <string>

#include "failure/error_texts.h"

namespace tabulon {

void ReportFatalError(Console& console, Keyboard& keyboard, int number) {
  const std::string lines[] = {
      std::string(kReportHeading),
      std::string(kReportNumber) + std::to_string(number),
      std::string(kReportMeaning) + std::string(ErrorText(number)) + "\"",
      std::string(kReportBlank),
      std::string(kReportWait),
  };
  for (const std::string& line : lines) console.WriteLine(line);
  console.Flush();
  keyboard.WaitForKeyOrTimeout(std::chrono::seconds(30));
}

}  // namespace tabulon
