// The keyboard seam: the fatal report's wait that a key press cuts short without
// reading the key, and the key that ends the break prompt.
#pragma once

#include <chrono>

namespace tabulon {

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Returns when a key is pressed during the wait or `limit` has passed. Keys typed
  // before the wait do not end it; the key that ends it stays unread.
  virtual void WaitForKeyOrTimeout(std::chrono::seconds limit) = 0;
  // True when stdin and stdout are both terminals, so the break prompt is shown.
  virtual bool CanPromptAfterBreak() = 0;
  // Discards keys typed before, then waits for one key and reads it.
  virtual void WaitForAnyKey() = 0;
};

}  // namespace tabulon
