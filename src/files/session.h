// One run's world: its RunState, the platform it talks to, the line reader's open
// files and the output page. The procedures of the run and the files take it.
#pragma once

#include "common/run_state.h"
#include "files/output_page.h"
#include "files/text_file_reader.h"
#include "platform/platform.h"

namespace tabulon {

struct Session {
  explicit Session(const Platform& platform_in)
      : platform(platform_in), reader(platform_in.files), page(platform_in.files) {}

  RunState state;
  Platform platform;
  TextFileReader reader;
  OutputPage page;  // last, so that it goes first: a page not completed is removed
};

}  // namespace tabulon
