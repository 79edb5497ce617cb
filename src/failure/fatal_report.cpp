#include "failure/fatal_report.h"

#include <chrono>
#include <string>

#include "failure/error_texts.h"

namespace tabulon {

void ReportFatalError(Platform& platform, int number) {
  Console& console = platform.console;
  console.WriteLine("A Fatal error has occured!!");
  console.WriteLine("Error number " + std::to_string(number));
  console.WriteLine(" Meaning:  \"" + std::string(ErrorText(number)) + "\"");
  console.WriteLine(" ");
  console.WriteLine("Press any key or wait for 30 seconds");
  console.Flush();
  platform.keyboard.WaitForKeyOrTimeout(std::chrono::seconds(30));
  platform.files.CloseAll();
}

}  // namespace tabulon
