#include "platform/posix_break_signals.h"

#include <csignal>

namespace tabulon {
namespace {

volatile std::sig_atomic_t g_pending_break = 0;

// Every signal whose default would end the process without a word, or with a core,
// and that asks a run to stop rather than reporting a fault in it: each ends the run as a
// break does, the page being written removed.
constexpr int kBreakSignals[] = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGUSR1,
                                 SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU};

extern "C" void OnBreakSignal(int signal) { RecordBreak(signal); }

// The lowest break signal that the mask keeps waiting, or 0. Only the commit point asks
// during a hold: kept out of line, the look at the pending break between steps stays a
// load and a test.
[[gnu::noinline]] int HeldSignal() {
  sigset_t held;
  if (sigpending(&held) != 0) return 0;
  for (const int signal : kBreakSignals)
    if (sigismember(&held, signal) == 1) return signal;
  return 0;
}

}  // namespace

void RecordBreak(int signal) {
  if (g_pending_break == 0) g_pending_break = signal;
}

int PendingSignal() { return g_pending_break; }

sigset_t BreakSignalSet() {
  sigset_t breaks;
  sigemptyset(&breaks);
  for (const int signal : kBreakSignals) sigaddset(&breaks, signal);
  return breaks;
}

PosixBreakSignals::PosixBreakSignals() {
  struct sigaction action {};
  action.sa_handler = OnBreakSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a wait in progress sees the signal at once
  for (const int signal : kBreakSignals) sigaction(signal, &action, nullptr);
}

void PosixBreakSignals::Record(int signal) { RecordBreak(signal); }

int PosixBreakSignals::Pending() {
  if (const int signal = PendingSignal(); signal != 0 || holds_ == 0) return signal;
  return HeldSignal();
}

void PosixBreakSignals::Hold() {
  if (holds_++ > 0) return;
  const sigset_t breaks = BreakSignalSet();
  pthread_sigmask(SIG_BLOCK, &breaks, &before_);
}

void PosixBreakSignals::Release() {
  if (holds_ == 0 || --holds_ > 0) return;
  pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

}  // namespace tabulon
