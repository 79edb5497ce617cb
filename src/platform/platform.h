// Everything the conversion needs of the operating system, in one bundle: the
// program wires in the POSIX pieces, tests wire in fakes. With a log, the run writes
// its progress and troubles there and the console shows nothing.
#pragma once

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/keyboard.h"
#include "platform/log.h"

namespace tabulon {

struct Platform {
  FileSystem& files;
  Console& console;
  Keyboard& keyboard;
  Clock& clock;
  Log* log = nullptr;  // set when standard output is no terminal
};

}  // namespace tabulon
