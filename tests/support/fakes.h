// Stand-ins for the keyboard, the clock and the log: a date you set, keys you press,
// breaks you raise, the log's lines kept. Tests and the fuzzer wire them in; nothing
// here waits.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/log.h"

namespace tabulon {

class FixedClock : public Clock {
 public:
  explicit FixedClock(Date date = {2001, 3, 7}) : date_(date) {}
  Date Today() override { return date_; }

 private:
  Date date_;
};

class FakeKeyboard : public Keyboard {
 public:
  void WaitForKeyOrTimeout(std::chrono::seconds limit) override { waits.push_back(limit); }
  int PendingBreak() override { return pending_break; }
  bool CanPromptAfterBreak() override { return prompt_after_break; }
  void WaitForAnyKey() override { ++any_key_waits; }

  std::vector<std::chrono::seconds> waits;  // every report wait, with its limit
  int pending_break = 0;
  bool prompt_after_break = false;
  int any_key_waits = 0;
};

// Each stream's lines, every one ended with LF. A stream given an error (errno) takes
// nothing and answers it.
class MemoryLog : public Log {
 public:
  int WriteOut(std::string_view line) override { return Put(out_error, out, line); }
  int WriteErr(std::string_view line) override { return Put(err_error, err, line); }

  std::string out;
  std::string err;
  int out_error = 0;
  int err_error = 0;

 private:
  static int Put(int error, std::string& stream, std::string_view line) {
    if (error == 0) (stream += line) += '\n';
    return error;
  }
};

}  // namespace tabulon
