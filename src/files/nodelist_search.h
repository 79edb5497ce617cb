// The nodelist search: every regular file in the pattern's folder that its last
// component matches, in directory order, passing over the page's own files and links
// the run may not trust.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "platform/file_system.h"

namespace tabulon {

// A file the search found: its name as it is on disk, what stat says of it (of a link's
// target), and when its list was issued: for a plain list its modification time, for
// an archive the stored time of the member it would read, in whole seconds.
struct Candidate {
  Text name;
  FileStat stat;
  bool link = false;  // a symbolic link made by the run's user or by root
  bool archive = false;
  std::int64_t issued = 0;
};

// A matching entry that is not read: a link another account made (`owner` is the
// link's), or a link to what is no regular file.
struct PassedOver {
  enum class Why { kLinkOfAnother, kLinkToNoFile };
  Text name;
  Why why = Why::kLinkOfAnother;
  std::uint32_t owner = 0;
};

// What the search passes over: these files, and the names that begin with
// `hidden_prefix` (ASCII letters folded; empty for none).
struct SearchSkips {
  std::vector<FileId> files;
  Text hidden_prefix;
};

// The candidates for `pattern` ("*" and "?" in its last component only): a wildcard in
// its folder or a pattern with no name before the extension (".*") -> 64; a folder
// that is not there gives none. Names that differ only in case are separate
// candidates; a folder, a FIFO or a device is none. A link counts as its target only
// when it belongs to the run's user or to root and its target is a regular file;
// other links go to `passed_over`, when given. `issued` is the modification time.
std::vector<Candidate> FindCandidates(FileSystem& files, std::string_view pattern,
                                      const SearchSkips& skips,
                                      std::vector<PassedOver>* passed_over = nullptr);

// Seconds after the epoch of a time in nanoseconds, rounded down.
std::int64_t WholeSeconds(std::int64_t ns);

}  // namespace tabulon
