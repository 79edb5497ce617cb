#include "one_run.h"

#include "platform/fakes.h"
#include "platform/memory_file_system.h"
#include "run/run_sequence.h"

namespace tabulon::fuzz {

RunOutcome RunOnce(const FuzzInput& input) {
  MemoryFileSystem files;
  PopulateFiles(input, files);
  RunOutcome outcome;
  RecordingConsole console(outcome.screen);
  FakeKeyboard keyboard;
  FixedClock clock(kToday);
  Platform platform{files, console, keyboard, clock};

  outcome.status = RunConversion(platform, kConfigurationName);

  outcome.operations = console.operations();
  outcome.report_waits = keyboard.waits;
  outcome.key_waits = keyboard.any_key_waits;
  outcome.open_handles = files.OpenHandles();
  for (const std::string& name : files.Names()) outcome.entries.emplace_back(name, files.Contents(name));
  return outcome;
}

}  // namespace tabulon::fuzz
