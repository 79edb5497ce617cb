// The keyboard of a POSIX terminal: keys kept off the screen while the run owns the
// terminal, and the waits that a key or a break signal ends.
#pragma once

#include <termios.h>

#include <chrono>

#include "platform/keyboard.h"

namespace tabulon {

// The keyboard is the controlling terminal. While the run is in the terminal's
// foreground it turns off the echo of typed keys (and of "^C"), keeps the typeahead
// when Ctrl+C is pressed (NOFLSH), and lets any key end a Ctrl+S pause (IXANY); the
// terminal's settings are put back as they were when the keyboard is destroyed. A
// break signal that PosixBreakSignals records ends a wait early.
class PosixKeyboard : public Keyboard {
 public:
  PosixKeyboard();
  ~PosixKeyboard() override;
  PosixKeyboard(const PosixKeyboard&) = delete;
  PosixKeyboard& operator=(const PosixKeyboard&) = delete;

  // On the terminal: line editing and echo off for the wait, the count of keys already
  // waiting taken, and the wait ends when the count grows; the settings go back without
  // a flush, so the key stays unread. Without a controlling terminal in the foreground
  // it sleeps for the whole limit. A break signal ends the wait early.
  void WaitForKeyOrTimeout(std::chrono::seconds limit) override;
  bool CanPromptAfterBreak() override;
  // Discards the typeahead on standard input, then reads one key.
  void WaitForAnyKey() override;

 private:
  bool InForeground() const;

  int terminal_ = -1;  // the controlling terminal, -1 when there is none
  bool modes_taken_ = false;
  termios saved_{};
};

}  // namespace tabulon
