// The nodelist search: every regular file (links followed) in the pattern's folder that
// its last component matches, in directory order, passing over the page's own files.
#pragma once

#include <string_view>
#include <vector>

#include "common/text.h"
#include "platform/file_system.h"

namespace tabulon {

// A file the search found: its name as it is on disk and what stat says of it.
struct Candidate {
  Text name;
  FileStat stat;
};

// What the search passes over: these files, and the names that begin with
// `hidden_prefix` (ASCII letters folded; empty for none).
struct SearchSkips {
  std::vector<FileId> files;
  Text hidden_prefix;
};

// The candidates for `pattern` ("*" and "?" in its last component only): a wildcard in
// its folder or a pattern with no name before the extension (".*") -> 64; a folder
// that is not there gives none.
std::vector<Candidate> FindCandidates(FileSystem& files, std::string_view pattern,
                                      const SearchSkips& skips);

}  // namespace tabulon
