/*
 * Runs one whole conversion in a fresh in-memory world and gathers what it left behind. The files
 * pass through a recorder that copies the page's bytes as they are written, while the fakes log
 * the screen and the waits. The fakes are read only after the run has returned.
 */
#include "one_run.h"

#include "run/run_sequence.h"
#include "run/screen_progress.h"
#include "support/fakes.h"
#include "support/forwarding_file_system.h"
#include "support/memory_file_system.h"

namespace tabulon::fuzz {
namespace {

// Keeps a copy of what the run writes to its new page, which a failed run removes.
class NewPageRecorder : public ForwardingFileSystem {
 public:
  NewPageRecorder(FileSystem& inner, std::optional<std::string>& written)
      : ForwardingFileSystem(inner), written_(written) {}
  int CreateExclusiveAt(Folder& folder, std::string_view name, unsigned mode,
                        std::unique_ptr<File>& file) override {
    const int error = ForwardingFileSystem::CreateExclusiveAt(folder, name, mode, file);
    // An empty string now means a page created but not yet written to; no value means none was
    // created. FileWrite dereferences this, so a create must have succeeded first.
    if (error == 0) written_.emplace();
    return error;
  }
  // The only file the run writes is its new page.
  int FileWrite(File& file, std::string_view bytes, std::size_t& written) override {
    const int error = file.Write(bytes, written);
    // Copies just the bytes reported as written, even when the write failed: 4 of 10 keeps the
    // first 4.
    written_->append(bytes.substr(0, written));
    return error;
  }

 private:
  std::optional<std::string>& written_;
};

}  // namespace

RunOutcome RunOnce(const FuzzInput& input) {
  MemoryFileSystem files;
  PopulateFiles(input, files);
  // Declared before the recorder, which holds a reference into it.
  RunOutcome outcome;
  NewPageRecorder recorder(files, outcome.written);
  RecordingConsole console(outcome.screen);
  FakeKeyboard keyboard;
  FixedClock clock(kToday);
  FakeBreakSignals breaks;
  Platform platform{recorder, keyboard, clock, breaks};
  ScreenProgress progress(console, keyboard);

  outcome.status = RunConversion(platform, progress, kConfigurationName);

  outcome.operations = console.operations();
  outcome.error_lines = console.error_lines();
  outcome.report_waits = keyboard.waits;
  outcome.key_waits = keyboard.any_key_waits;
  outcome.open_handles = files.OpenHandles();
  for (const std::string& name : files.Names())
    outcome.entries.emplace_back(name, files.Contents(name));
  return outcome;
}

}  // namespace tabulon::fuzz
