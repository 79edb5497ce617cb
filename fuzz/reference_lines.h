// A deliberately plain model of how the converter splits a text file into lines,
// kept apart from the real reader so the fuzzer can check the page against it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon::fuzz {

struct ReferenceLine {
  std::string bytes;    // the line as the reader yields it: no line end, no NUL bytes
  std::size_t end = 0;  // offset just past the line and its line end in the file
};

// CR LF and CR end a line, an LF alone and an LF CR pair are data, NUL bytes vanish,
// the first 0x1A ends all data; a last line without a line end is still a line.
std::vector<ReferenceLine> ReferenceLines(std::string_view file);

}  // namespace tabulon::fuzz
