// A platform of stand-ins, assembled in one place for tests, the fuzzer and the
// benchmarks: files in memory (or the file system given), an in-memory screen, a
// keyboard that never waits, breaks that come when told and a fixed date.
#pragma once

#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/memory_screen.h"
#include "platform/platform.h"
#include "support/fakes.h"
#include "support/memory_file_system.h"

namespace tabulon {

struct FakePlatform {
  // Over the files in `memory`.
  FakePlatform() : FakePlatform(memory) {}
  // Over `files`; `memory` is left unused.
  explicit FakePlatform(FileSystem& files, Date today = {2001, 3, 7})
      : clock(today), platform{files, keyboard, clock, breaks} {}
  FakePlatform(const FakePlatform&) = delete;
  FakePlatform& operator=(const FakePlatform&) = delete;

  MemoryFileSystem memory;
  MemoryScreen screen;
  FakeKeyboard keyboard;
  FixedClock clock;
  FakeBreakSignals breaks;
  Platform platform;
};

}  // namespace tabulon
