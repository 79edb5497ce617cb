// The break signals of the running process: a handler that records the first one, the
// mask that holds them off, and the set the keyboard's waits let through.
#pragma once

#include <signal.h>

#include "platform/break_signals.h"

namespace tabulon {

// Records `signal` as the pending break unless one is pending already. Safe to call
// from a signal handler; the console calls it for SIGPIPE.
void RecordBreak(int signal);
// The pending break's signal, or 0.
int PendingSignal();
// The signals that end a run as a break: SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1,
// SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF and SIGXCPU.
sigset_t BreakSignalSet();

// Installs the handler of every break signal (BreakSignalSet), which only records a
// pending break and restarts no call: a read, a write or a wait that a break signal
// cuts short answers EINTR. There is one pending break per process, whichever object
// asks; holds nest, and only the outermost one changes the signal mask.
class PosixBreakSignals : public BreakSignals {
 public:
  PosixBreakSignals();
  PosixBreakSignals(const PosixBreakSignals&) = delete;
  PosixBreakSignals& operator=(const PosixBreakSignals&) = delete;

  void Record(int signal) override;
  // During a hold, the lowest break signal the hold keeps waiting when none is recorded.
  int Pending() override;
  void Hold() override;
  void Release() override;

 private:
  int holds_ = 0;
  sigset_t before_{};  // the mask the outermost hold found
};

}  // namespace tabulon
