// Stand-ins for the keyboard and the clock: a date you set, keys you press, breaks
// you raise. Tests and the fuzzer wire them in; nothing here waits.
#pragma once

#include <chrono>
#include <vector>

#include "platform/clock.h"
#include "platform/keyboard.h"

namespace tabulon {

class FixedClock : public Clock {
 public:
  explicit FixedClock(Date date = {2001, 3, 7}) : date_(date) {}
  Date Today() override { return date_; }
  void Set(Date date) { date_ = date; }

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

}  // namespace tabulon
