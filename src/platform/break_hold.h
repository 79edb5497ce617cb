// The commit point of a run: the break signals held off while the new page is checked
// and renamed into place, so that a run either keeps the old page or completes.
#pragma once

#include <signal.h>

namespace tabulon {

// While it lives, the break signals stay pending instead of being taken; when it goes,
// those that came are taken and recorded as the pending break (PendingSignal).
class BreakHold {
 public:
  BreakHold();
  ~BreakHold();
  BreakHold(const BreakHold&) = delete;
  BreakHold& operator=(const BreakHold&) = delete;

  // True when a break signal has come: recorded before the hold, or held by it.
  bool BreakCame() const;

 private:
  sigset_t before_;
};

}  // namespace tabulon
