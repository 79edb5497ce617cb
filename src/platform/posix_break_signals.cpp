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

// True when the hold's end hands `signal` to the handler that records breaks: it was not
// blocked before the hold (the mask then keeps it waiting after it too), and no one else's
// handler (a test harness's timer, say) has taken its place.
bool RecordedAtRelease(int signal, const sigset_t& before) {
  if (sigismember(&before, signal) == 1) return false;
  struct sigaction now {};
  return sigaction(signal, nullptr, &now) == 0 && now.sa_handler == OnBreakSignal;
}

// The lowest break signal that the hold keeps waiting and that its end will record as a
// break, or 0. Only the commit point asks during a hold: kept out of line, the look at
// the pending break between steps stays a load and a test.
[[gnu::noinline]] int HeldSignal(const sigset_t& before) {
  sigset_t held;
  if (sigpending(&held) != 0) return 0;
  for (const int signal : kBreakSignals)
    if (sigismember(&held, signal) == 1 && RecordedAtRelease(signal, before)) return signal;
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
  return HeldSignal(before_);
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
