// The log of a run whose standard output is no terminal: LF-ended lines on standard
// output and standard error, written so that a stalled reader cannot hold the run.
#pragma once

#include <memory>

#include "platform/log.h"

namespace tabulon {

// The log on descriptors `out` and `err`. Each line goes out at once, whole. A write
// that blocks is cut short by a break signal: the line is dropped and the run stops
// at its next step. Once a break is pending, a line goes out only if the stream takes
// it within a moment (a line dropped so answers 0). A stream that fails (EPIPE for a
// reader that has gone away, once IgnorePipeSignal has run) answers its error, and
// keeps answering it without trying the later lines.
std::unique_ptr<Log> MakePosixLog(int out, int err);

}  // namespace tabulon
