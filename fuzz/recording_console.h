// A console that keeps a log of every operation the run makes on the screen and
// passes each on to an in-memory screen, so the fuzzer can judge what was written.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/memory_screen.h"

namespace tabulon::fuzz {

struct ConsoleOperation {
  enum Kind { kClear, kColour, kMove, kWrite, kWriteLine } kind;
  int row = 0;       // kMove
  int column = 0;    // kMove
  std::string text;  // kWrite, kWriteLine
};

class RecordingConsole : public Console {
 public:
  explicit RecordingConsole(MemoryScreen& screen) : screen_(screen) {}

  void Clear() override;
  void SetColour(int colour) override;
  void Move(int row, int column) override;
  void Write(std::string_view text) override;
  void WriteLine(std::string_view text) override;
  void Flush() override { screen_.Flush(); }
  void EndUpdate() override { screen_.EndUpdate(); }
  // Kept apart: it is no screen operation of the run.
  void WriteErrorLine(std::string_view line) override { error_lines_.emplace_back(line); }

  const std::vector<ConsoleOperation>& operations() const { return operations_; }
  const std::vector<std::string>& error_lines() const { return error_lines_; }

 private:
  MemoryScreen& screen_;
  std::vector<ConsoleOperation> operations_;
  std::vector<std::string> error_lines_;
};

}  // namespace tabulon::fuzz
