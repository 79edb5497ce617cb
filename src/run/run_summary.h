// What the end of a complete run tells: the nodelist it read, the page it wrote, and
// the page's rows by the kind of line they come from.
#pragma once

#include <cstdint>

#include "common/text.h"

namespace tabulon {

// The rows written so far, by the kind of line they come from.
struct RowCounts {
  std::int64_t zone = 0;
  std::int64_t host = 0;
  std::int64_t node = 0;
  std::int64_t comment = 0;
  // The rows of zone, host and node entries.
  std::int64_t entries() const { return zone + host + node; }
};

struct RunSummary {
  Text nodelist;  // its name as on disk (NodelistName)
  Text page;      // the page's path as configured
  RowCounts rows;
};

}  // namespace tabulon
