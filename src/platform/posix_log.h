// The log of a run whose standard output is no terminal: LF-ended lines on standard
// output and standard error, written so that a stalled reader cannot hold the run.
#pragma once

#include <memory>

#include "platform/console.h"
#include "platform/log.h"

namespace tabulon {

// The log on descriptors `out` and `err`. Each line goes out at once, whole. A write
// that blocks is cut short by a break signal: the line is dropped and the run stops
// at its next step. Once a break is pending, a line goes out only if the stream takes
// it within a moment. A reader that has gone away (EPIPE, with SIGPIPE ignored)
// records a break with SIGPIPE; a stream that fails is given up, the run goes on.
std::unique_ptr<Log> MakePosixLog(int out, int err);

// The console of a run that logs: it shows nothing.
std::unique_ptr<Console> MakeQuietConsole();

}  // namespace tabulon
