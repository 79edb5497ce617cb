// One whole conversion in process on the in-memory platform, and everything it
// leaves behind: the exit status, the files, the screen and its log, the waits.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_input.h"
#include "platform/clock.h"
#include "platform/memory_screen.h"
#include "recording_console.h"

namespace tabulon::fuzz {

inline constexpr Date kToday{2001, 3, 7};

struct RunOutcome {
  int status = 0;
  std::vector<ConsoleOperation> operations;
  std::vector<std::string> error_lines;  // for standard error, after the report
  MemoryScreen screen;
  std::vector<std::chrono::seconds> report_waits;
  int key_waits = 0;
  int open_handles = 0;
  // Every entry afterwards in directory order; no bytes for a directory.
  std::vector<std::pair<std::string, std::optional<std::string>>> entries;
  // Everything written to the new page while it was being made, whether the run put
  // it in place or removed it; nothing when it was never made.
  std::optional<std::string> written;
};

RunOutcome RunOnce(const FuzzInput& input);

}  // namespace tabulon::fuzz
