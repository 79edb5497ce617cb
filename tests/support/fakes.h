// Stand-ins for the keyboard, the clock, the break signals and the log: a date you set,
// keys you press, breaks you raise, the log's lines kept. Tests and the fuzzer wire them
// in; nothing here waits.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "platform/break_signals.h"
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
  bool CanPromptAfterBreak() override { return prompt_after_break; }
  void WaitForAnyKey() override { ++any_key_waits; }

  std::vector<std::chrono::seconds> waits;  // every report wait, with its limit
  bool prompt_after_break = false;
  int any_key_waits = 0;
};

// Breaks as the process's signals come: Arrive is a signal coming now, kept waiting
// while a hold lasts and recorded at its release.
class FakeBreakSignals : public BreakSignals {
 public:
  void Record(int signal) override {
    if (pending == 0) pending = signal;
  }
  int Pending() override { return pending != 0 ? pending : held; }
  void Hold() override { ++holds; }
  void Release() override {
    if (--holds > 0 || held == 0) return;
    Record(held);
    held = 0;
  }
  void Arrive(int signal) {
    if (holds == 0) {
      Record(signal);
    } else if (held == 0) {
      held = signal;
    }
  }

  int pending = 0;  // the recorded break
  int held = 0;     // a signal that came during the hold
  int holds = 0;    // holds begun and not released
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
