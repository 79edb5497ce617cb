// Everything the conversion needs of the operating system, in one bundle: the
// program wires in the POSIX pieces, tests wire in fakes.
#pragma once

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/keyboard.h"

namespace tabulon {

struct Platform {
  FileSystem& files;
  Console& console;
  Keyboard& keyboard;
  Clock& clock;
};

}  // namespace tabulon
