// One run's world: its RunState, platform, line reader and output page, and what the
// log and the report tell of it (the file at fault, the rows by kind, the candidates).
#pragma once

#include <cstdint>
#include <memory>

#include "common/run_state.h"
#include "files/nodelist_input.h"
#include "files/output_page.h"
#include "files/text_file_reader.h"
#include "platform/platform.h"

namespace tabulon {

// The file that a failure now would concern, as the run names it, and the 1-based
// line of the nodelist being handled (0 when it is no nodelist line).
struct Concern {
  Text path;
  std::int64_t line = 0;
};

// The rows written so far, by the kind of line they come from.
struct RowCounts {
  std::int64_t zone = 0;
  std::int64_t host = 0;
  std::int64_t node = 0;
  std::int64_t comment = 0;
};

struct Session {
  // `page_buffer` is the page's buffer size (tests of each line's row use a small one).
  explicit Session(const Platform& platform_in, std::size_t page_buffer = kPageBufferSize)
      : platform(platform_in), reader(platform_in.files), page(platform_in.files, page_buffer) {}

  RunState state;
  Platform platform;
  std::unique_ptr<NodelistInput> nodelist;  // what the reader reads ListFile through
  TextFileReader reader;
  Concern concern;
  RowCounts rows;
  MatchCount candidates;  // the files the nodelist search matched
  Text chosen_on_disk;    // the one of them read, its name as on disk
  OutputPage page;        // last, so that it goes first: a page not completed is removed
};

}  // namespace tabulon
