// A break signal that has come ends the run from inside a step too: before a read or a
// write that could block (a stalled device), and when a signal cuts one short.
#pragma once

#include "platform/break_signals.h"

namespace tabulon {

// Throws a BreakRequest with the pending break's signal, if one has come.
void StopOnBreak(BreakSignals& breaks);

}  // namespace tabulon
