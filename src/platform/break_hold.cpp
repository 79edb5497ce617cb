/*
 * Holds the break signals by blocking them in the calling thread's signal mask, so the kernel
 * keeps them pending until the destructor puts the old mask back.
 */
#include "platform/break_hold.h"

#include "platform/posix_keyboard.h"

namespace tabulon {

BreakHold::BreakHold() {
  const sigset_t breaks = BreakSignalSet();
  pthread_sigmask(SIG_BLOCK, &breaks, &before_);
}

BreakHold::~BreakHold() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

// A signal taken before the block shows in PendingSignal alone, one that came during it in the
// kernel's pending set alone, so both are asked.
bool BreakHold::BreakCame() const {
  if (PendingSignal() != 0) return true;
  sigset_t held;
  if (sigpending(&held) != 0) return false;
  const sigset_t breaks = BreakSignalSet();
  for (int signal = 1; signal < NSIG; ++signal)
    if (sigismember(&breaks, signal) == 1 && sigismember(&held, signal) == 1) return true;
  return false;
}

}  // namespace tabulon
