// One conversion run inside the test process on stand-ins for the screen, keyboard and
// clock, over files in memory or the file system given: what it showed, and its status.
#pragma once

#include <string_view>

#include "run/run_sequence.h"
#include "run/screen_progress.h"
#include "support/fake_platform.h"

namespace tabulon::testing {

struct InProcessRun : FakePlatform {
  using FakePlatform::FakePlatform;
  int status = -1;
};

// A run with `config_path` that shows itself on the stand-in screen, as on a terminal.
inline int ConvertOnScreen(FakePlatform& fake, std::string_view config_path) {
  ScreenProgress screen(fake.screen, fake.keyboard);
  return RunConversion(fake.platform, screen, config_path);
}

}  // namespace tabulon::testing
