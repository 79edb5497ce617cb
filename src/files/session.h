// One run's world: its RunState, platform, the nodelist being read and the output
// page, and what the log tells of it (the rows by kind, the candidates, the warnings).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "common/run_state.h"
#include "files/nodelist_search.h"
#include "files/output_page.h"
#include "files/text_file_reader.h"
#include "platform/platform.h"

namespace tabulon {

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
      : platform(platform_in), page(platform_in.files, page_buffer) {}

  RunState state;
  Platform platform;
  std::optional<TextFileReader> list_file;  // the nodelist while it is read
  std::int64_t list_line = 0;               // the 1-based number of the last line read
  RowCounts rows;
  std::vector<Candidate> candidates;    // every file the nodelist search matched
  Text chosen_on_disk;                  // the one of them read, its name as on disk
  std::vector<PassedOver> passed_over;  // the links the search would not follow
  Text list_member;  // the archive member read, as the archive names it; empty for a plain list
  std::vector<PageWarning> warnings;  // what went wrong after the page was in place
  OutputPage page;  // last, so that it goes first: a page not completed is removed
};

}  // namespace tabulon
