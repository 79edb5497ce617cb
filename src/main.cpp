// tabulon: converts a FidoNet distribution nodelist into one HTML page.
// Usage: tabulon CONFIGFILE (or --help, -h, --version)

#include <unistd.h>

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdlib>
#include <exception>
#include <memory>
#include <new>
#include <string_view>

#include "common/error.h"
#include "failure/error_texts.h"
#include "platform/posix_break_signals.h"
#include "platform/posix_console.h"
#include "platform/posix_file_system.h"
#include "platform/posix_keyboard.h"
#include "platform/posix_log.h"
#include "platform/process_setup.h"
#include "platform/system_clock.h"
#include "run/event_lines.h"
#include "run/log_progress.h"
#include "run/run_sequence.h"
#include "run/screen_progress.h"
#include "run/usage.h"

namespace {

void Put(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
}

// The configuration named on the command line, for a failure that ends the program
// before a run holds it.
const char* g_config_path = nullptr;

void PutShownName(std::string_view name) {
  std::array<char, 8> room;
  for (std::size_t at = 0; at < name.size();)
    Put(STDERR_FILENO, tabulon::ShownPiece(name, at, room));
}

// The failure's one line for a failure before the run could be set up (no memory for
// the screen or the log), on standard error, built without taking memory.
int ReportBeforeSetup(tabulon::Error error) {
  using namespace tabulon;
  const int number = Number(error);
  char digits[12];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  Put(STDERR_FILENO, "tabulon: ");
  PutShownName(g_config_path != nullptr ? std::string_view(g_config_path) : kNoConfigurationNamed);
  const std::string_view pieces[] = {
      ": ", ErrorText(number), " (error ",
      std::string_view(digits, static_cast<std::size_t>(end - digits)), ")\n"};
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

// The screen needs a terminal that understands its sequences: standard output on one,
// with TERM set and not "dumb".
bool DrawsScreen() {
  if (isatty(STDOUT_FILENO) == 0) return false;
  const char* const term = std::getenv("TERM");
  return term != nullptr && *term != '\0' && std::string_view(term) != "dumb";
}

// The break signals are handled before anything else is made. The keyboard takes the
// terminal's settings first and gives them back last; the console, made after it, gives
// the terminal its colours and scrolling back first. On a terminal the run draws its
// screen; otherwise it writes a log.
int Run(std::string_view config_path) {
  using namespace tabulon;
  PosixBreakSignals breaks;
  PosixKeyboard keyboard;
  PosixFileSystem files;
  SystemClock clock;
  Platform platform{files, keyboard, clock, breaks};
  if (DrawsScreen()) {
    const std::unique_ptr<Console> console = MakeTerminalConsole(STDOUT_FILENO);
    ScreenProgress screen(*console, keyboard);
    return RunConversion(platform, screen, config_path);
  }
  const std::unique_ptr<Log> log = MakePosixLog(STDOUT_FILENO, STDERR_FILENO);
  LogProgress progress(*log);
  return RunConversion(platform, progress, config_path);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tabulon;
  OpenClosedStandardDescriptors();
  IgnoreFileSizeSignal();
  std::set_terminate(OnTerminate);
  try {
    const CommandLine command = ReadArguments(argc, argv);
    switch (command.kind) {
      case CommandLine::kInformation:
        Put(STDOUT_FILENO, command.text);
        return 0;
      case CommandLine::kMisused:
        Put(STDERR_FILENO, command.text);
        return 2;
      case CommandLine::kConvert:
        break;
    }
    if (!command.config_path.empty()) g_config_path = argv[1];
    // A run answers a reader gone with its error; the usage and version texts above end
    // with the program, as any filter's output does.
    IgnorePipeSignal();
    return Run(command.config_path);
  } catch (const std::bad_alloc&) {
    // Out of memory while the run was set up, or while the report was written.
    return ReportBeforeSetup(Error::kOutOfMemory);
  }
}
