/*
 * Turns a pending break into an exception; with 0 pending it simply returns.
 */
#include "files/stop_on_break.h"

#include "common/failure.h"

namespace tabulon {

void StopOnBreak(BreakSignals& breaks) {
  if (const int signal = breaks.Pending()) throw BreakRequest(signal);
}

}  // namespace tabulon
