// The keyboard of a POSIX terminal: break signals recorded for the run to take at its
// next step, keys kept off the screen while the run owns the terminal, the waits.
#pragma once

#include <signal.h>
#include <termios.h>

#include <chrono>

#include "platform/keyboard.h"

namespace tabulon {

// Records `signal` as the pending break unless one is pending already. Safe to call
// from a signal handler; the console calls it for SIGPIPE.
void RecordBreak(int signal);
// The pending break's signal, or 0.
int PendingSignal();
// The signals that end a run as a break: SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1,
// SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF and SIGXCPU.
sigset_t BreakSignalSet();

// The keyboard is the controlling terminal. While the run is in the terminal's
// foreground it turns off the echo of typed keys (and of "^C"), keeps the typeahead
// when Ctrl+C is pressed (NOFLSH), and lets any key end a Ctrl+S pause (IXANY); the
// terminal's settings are put back as they were when the keyboard is destroyed.
// The break signals (BreakSignalSet) only record a pending break.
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
  int PendingBreak() override;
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
