// The log seam: when standard output is no terminal, the run writes a few plain
// lines instead of the screen, its progress on one stream and its events on another.
#pragma once

#include <string_view>

namespace tabulon {

class Log {
 public:
  virtual ~Log() = default;
  // One line of progress (standard output); the line end is added. Answers 0, or the
  // system's error (errno) for a stream that did not take it.
  virtual int WriteOut(std::string_view line) = 0;
  // One line for standard error (a warning, a failure, a break), the same way.
  virtual int WriteErr(std::string_view line) = 0;
};

}  // namespace tabulon
