#include "one_run.h"

#include "platform/fakes.h"
#include "platform/forwarding_file_system.h"
#include "platform/memory_file_system.h"
#include "run/run_sequence.h"
#include "run/screen_progress.h"

namespace tabulon::fuzz {
namespace {

// Keeps a copy of what the run writes to its new page, which a failed run removes.
class NewPageRecorder : public ForwardingFileSystem {
 public:
  NewPageRecorder(FileSystem& inner, std::optional<std::string>& written)
      : ForwardingFileSystem(inner), written_(written) {}
  NewFile CreateUnique(std::string_view prefix) override {
    const NewFile page = ForwardingFileSystem::CreateUnique(prefix);
    handle_ = page.handle;
    written_.emplace();
    return page;
  }
  void Write(int handle, std::string_view bytes) override {
    ForwardingFileSystem::Write(handle, bytes);
    if (handle == handle_) written_->append(bytes);
  }
  void Close(int handle) override {
    if (handle == handle_) handle_ = 0;
    ForwardingFileSystem::Close(handle);
  }

 private:
  std::optional<std::string>& written_;
  int handle_ = 0;
};

}  // namespace

RunOutcome RunOnce(const FuzzInput& input) {
  MemoryFileSystem files;
  PopulateFiles(input, files);
  RunOutcome outcome;
  NewPageRecorder recorder(files, outcome.written);
  RecordingConsole console(outcome.screen);
  FakeKeyboard keyboard;
  FixedClock clock(kToday);
  Platform platform{recorder, keyboard, clock};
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
