// The break-signals seam: a signal that asks the run to stop is recorded for the run to
// take at its next step, and can be held off while the page is put in place.
#pragma once

namespace tabulon {

class BreakSignals {
 public:
  virtual ~BreakSignals() = default;
  // Records `signal` as the pending break unless one is pending already.
  virtual void Record(int signal) = 0;
  // The signal of the pending break (SIGTERM, SIGINT and the other signals that ask a run
  // to stop), or 0. While a hold lasts, a break signal it keeps waiting counts too.
  virtual int Pending() = 0;
  // From Hold to the matching Release, a break signal that comes waits instead of being
  // taken; at the Release it is taken and recorded as the pending break.
  virtual void Hold() = 0;
  virtual void Release() = 0;
};

// Holds the break signals while it lives.
class BreakHold {
 public:
  explicit BreakHold(BreakSignals& breaks) : breaks_(breaks) { breaks_.Hold(); }
  ~BreakHold() { breaks_.Release(); }
  BreakHold(const BreakHold&) = delete;
  BreakHold& operator=(const BreakHold&) = delete;

 private:
  BreakSignals& breaks_;
};

}  // namespace tabulon
