// One conversion run inside the test process on stand-ins for the screen, keyboard and
// clock, over files in memory or the file system given: what it showed, and its status.
#pragma once

#include "support/fake_platform.h"

namespace tabulon::testing {

struct InProcessRun : FakePlatform {
  using FakePlatform::FakePlatform;
  int status = -1;
};

}  // namespace tabulon::testing
