// The progress screen on a console: the display's rows as the run goes, the fatal
// report with its wait, and after it the failure's one line.
#pragma once

#include "platform/console.h"
#include "platform/keyboard.h"
#include "run/progress.h"

namespace tabulon {

class ScreenProgress final : public Progress {
 public:
  ScreenProgress(Console& console, Keyboard& keyboard) : console_(console), keyboard_(keyboard) {}

  void Start() override;
  void Title(const RunState& state) override;
  void Zone(const RunState& state) override;
  void Host(const RunState& state) override;
  void Node(const RunState& state) override;
  void PrepareCompletion() override;
  void Completion(const RunSummary& summary) override;
  // A screen shows no warnings: the run's own screen tells what it reads.
  void Warning(std::string_view) override {}
  // The report, its wait, then `line` for standard error.
  void Failed(int number, std::string_view line) override;
  // "*Break*" at the cursor; after Ctrl+C on a terminal, a prompt and a wait for a key.
  void Stopped(int signal, std::string_view line) override;

 private:
  Console& console_;
  Keyboard& keyboard_;
  Text value_;  // the host or node value being shown
};

}  // namespace tabulon
