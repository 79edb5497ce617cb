// tabulon: converts a FidoNet distribution nodelist into one HTML page.
// Usage: tabulon CONFIGFILE

#include <csignal>

#include "files/configuration.h"
#include "platform/posix_console.h"
#include "platform/posix_file_system.h"
#include "platform/posix_keyboard.h"
#include "platform/system_clock.h"
#include "run/run_sequence.h"

namespace {

// The keyboard takes the terminal's settings first and gives them back last; the
// console, made after it, gives the terminal its colours and scrolling back first.
int Run(int argc, char** argv) {
  using namespace tabulon;
  PosixKeyboard keyboard;
  PosixFileSystem files;
  SystemClock clock;
  const auto console = MakeStandardConsole();
  Platform platform{files, *console, keyboard, clock};
  const int status = RunConversion(platform, ArgumentText(argc, argv));
  // A reader of standard output that went away during the last writes of a complete
  // run: the page is whole, but what the screen said was lost.
  if (status == 0 && PendingSignal() == SIGPIPE) return 128 + SIGPIPE;
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // Anything that escapes the run still unwinds it first, so the keyboard and the
  // console give the terminal its settings back before the program aborts.
  try {
    return Run(argc, argv);
  } catch (...) {
    throw;
  }
}
