// tabulon: converts a FidoNet distribution nodelist into one HTML page.
// Usage: tabulon CONFIGFILE

#include "files/configuration.h"
#include "platform/posix_console.h"
#include "platform/posix_file_system.h"
#include "platform/posix_keyboard.h"
#include "platform/system_clock.h"
#include "run/run_sequence.h"

int main(int argc, char** argv) {
  using namespace tabulon;
  PosixKeyboard keyboard;
  PosixFileSystem files;
  SystemClock clock;
  const auto console = MakeStandardConsole();
  Platform platform{files, *console, keyboard, clock};
  return RunConversion(platform, ArgumentText(argc, argv));
}
