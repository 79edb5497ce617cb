// One run's world: its RunState, platform (the disk, the keyboard and the clock), the
// nodelist and the output page, and the rows the page was given.
#pragma once

#include <cstddef>

#include "common/run_state.h"
#include "files/nodelist_reader.h"
#include "files/output_page.h"
#include "platform/platform.h"
#include "run/run_summary.h"

namespace tabulon {

// The configuration's line that names the page.
inline constexpr int kPageLine = 3;

struct Session {
  // `page_buffer` is the page's buffer size (tests of each line's row use a small one).
  explicit Session(const Platform& platform_in, std::size_t page_buffer = kPageBufferSize)
      : platform(platform_in), page(platform_in.files, platform_in.breaks, page_buffer) {}

  RunState state;
  Text config_on_disk;  // ConfigPath as found on disk, once the configuration is read
  Platform platform;
  NodelistInHand nodelist;
  Text page_path;  // OutputPath trimmed of blanks (EffectiveOutputName), once it is checked
  RowCounts rows;
  OutputPage page;  // last, so that it goes first: a page not completed is removed
};

}  // namespace tabulon
