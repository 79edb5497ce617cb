/*
 * Walks the file once with a single offset, the inner loop gathering one line and the outer one
 * stopping at 0x1A or the file's end.
 */
#include "reference_lines.h"

namespace tabulon::fuzz {

std::vector<ReferenceLine> ReferenceLines(std::string_view file) {
  std::vector<ReferenceLine> lines;
  std::size_t at = 0;
  while (at < file.size() && file[at] != '\x1a') {
    ReferenceLine line;
    bool after_lf = false;
    bool data_ended = false;
    for (;;) {
      if (at == file.size()) {
        data_ended = true;
        break;
      }
      const char byte = file[at];
      if (byte == '\x1a') {
        data_ended = true;
        break;
      }
      ++at;
      // A CR right after an LF is data: "a\n\rb\r\n" is one line, "a\n\rb", with end 6.
      if (byte == '\r' && !after_lf) {
        if (at < file.size() && file[at] == '\n') ++at;
        break;
      }
      if (byte != '\0') line.bytes.push_back(byte);
      after_lf = byte == '\n';
    }
    line.end = at;
    lines.push_back(std::move(line));
    if (data_ended) break;
  }
  return lines;
}

}  // namespace tabulon::fuzz
