// A deliberately plain model of how a text file splits into lines, one byte at a
// time, kept apart from the real reader so that tests and the fuzzer can check it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon::testing {

struct ReferenceLine {
  std::string bytes;    // the line as the reader yields it: no line end, no NUL bytes
  std::size_t end = 0;  // offset just past the line and its line end in the file
};

// CR LF, CR and LF each end a line (LF CR is two line ends), NUL bytes vanish, the
// first 0x1A ends all data; a last line without a line end is still a line, and a
// final line end is followed by no empty line.
inline std::vector<ReferenceLine> ReferenceLines(std::string_view file) {
  std::vector<ReferenceLine> lines;
  std::size_t at = 0;
  while (at < file.size() && file[at] != '\x1a') {
    ReferenceLine line;
    bool data_ended = false;
    for (;;) {
      if (at == file.size() || file[at] == '\x1a') {
        data_ended = true;
        break;
      }
      const char byte = file[at++];
      if (byte == '\n') break;
      if (byte == '\r') {
        if (at < file.size() && file[at] == '\n') ++at;
        break;
      }
      if (byte != '\0') line.bytes.push_back(byte);
    }
    line.end = at;
    lines.push_back(std::move(line));
    if (data_ended) break;
  }
  return lines;
}

// The lines' bytes alone.
inline std::vector<std::string> ReferenceLineTexts(std::string_view file) {
  std::vector<std::string> texts;
  for (ReferenceLine& line : ReferenceLines(file)) texts.push_back(std::move(line.bytes));
  return texts;
}

}  // namespace tabulon::testing
