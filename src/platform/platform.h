// Everything the conversion needs of the operating system, in one bundle: the
// program wires in the POSIX pieces, tests wire in fakes. What the run shows (the
// screen or the log) is chosen apart from it, once, at the start.
#pragma once

#include "platform/break_signals.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/keyboard.h"

namespace tabulon {

struct Platform {
  FileSystem& files;
  Keyboard& keyboard;
  Clock& clock;
  BreakSignals& breaks;
};

}  // namespace tabulon
