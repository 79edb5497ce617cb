// tabulon: converts a FidoNet distribution nodelist into one HTML page.
// Usage: tabulon CONFIGFILE (or --help, -h, --version)

#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <exception>
#include <memory>
#include <new>
#include <string_view>

#include "common/error.h"
#include "failure/error_texts.h"
#include "failure/fatal_report.h"
#include "files/configuration.h"
#include "platform/posix_console.h"
#include "platform/posix_file_system.h"
#include "platform/posix_keyboard.h"
#include "platform/posix_log.h"
#include "platform/process_setup.h"
#include "platform/system_clock.h"
#include "run/run_sequence.h"
#include "run/usage.h"

namespace {

void Put(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
}

// The report of a failure before the run could be set up (no memory for the screen
// or the log), on standard error, built without taking memory.
int ReportBeforeSetup(tabulon::Error error) {
  const int number = tabulon::Number(error);
  char digits[12];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  using namespace tabulon;
  const std::string_view pieces[] = {
      kReportHeading,
      "\n",
      kReportNumber,
      std::string_view(digits, static_cast<std::size_t>(end - digits)),
      "\n",
      kReportMeaning,
      ErrorText(number),
      "\"\n",
      kReportBlank,
      "\n",
      kReportWait,
      "\n"};
  for (const std::string_view piece : pieces) Put(STDERR_FILENO, piece);
  return number;
}

// With memory so short that not even the exception for it can be made, the runtime
// ends the program here, with no exception or a bad_alloc at hand: that is error 7
// all the same. Anything else that ends here is a fault of the program.
[[noreturn]] void OnTerminate() {
  bool out_of_memory = true;
  if (const std::exception_ptr current = std::current_exception()) {
    try {
      std::rethrow_exception(current);
    } catch (const std::bad_alloc&) {
    } catch (...) {
      out_of_memory = false;
    }
  }
  if (!out_of_memory) std::abort();
  _exit(ReportBeforeSetup(tabulon::Error::kOutOfMemory));
}

// The keyboard takes the terminal's settings first and gives them back last; the
// console, made after it, gives the terminal its colours and scrolling back first.
// On a terminal the run draws its screen; otherwise it writes a log.
int Run(int argc, char** argv) {
  using namespace tabulon;
  PosixKeyboard keyboard;
  PosixFileSystem files;
  SystemClock clock;
  const bool on_terminal = isatty(STDOUT_FILENO) != 0;
  const std::unique_ptr<Log> log =
      on_terminal ? nullptr : MakePosixLog(STDOUT_FILENO, STDERR_FILENO);
  const auto console = on_terminal ? MakeTerminalConsole(STDOUT_FILENO) : MakeQuietConsole();
  Platform platform{files, *console, keyboard, clock, log.get()};
  return RunConversion(platform, ArgumentText(argc, argv));
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tabulon;
  OpenClosedStandardDescriptors();
  IgnoreFileSizeSignal();
  std::set_terminate(OnTerminate);
  try {
    if (const auto information = InformationFor(ArgumentText(argc, argv))) {
      Put(STDOUT_FILENO, *information);
      return 0;
    }
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    // Out of memory while the run was set up, or while the report was written.
    return ReportBeforeSetup(Error::kOutOfMemory);
  }
}
