#include "failure/fatal_report.h"

#include <chrono>
#include <string>

#include "failure/error_texts.h"

namespace tabulon {

void ReportFatalError(Platform& platform, int number, std::string_view concern) {
  const std::string lines[] = {
      "A Fatal error has occured!!",
      "Error number " + std::to_string(number),
      " Meaning:  \"" + std::string(ErrorText(number)) + "\"",
      " ",
      "Press any key or wait for 30 seconds",
  };
  if (Log* const log = platform.log) {
    for (const std::string& line : lines) log->Trouble(line);
    if (!concern.empty()) log->Trouble(concern);
    platform.files.CloseAll();
    return;
  }
  Console& console = platform.console;
  for (const std::string& line : lines) console.WriteLine(line);
  console.Flush();
  platform.keyboard.WaitForKeyOrTimeout(std::chrono::seconds(30));
  platform.files.CloseAll();
}

}  // namespace tabulon
