// The log seam: when standard output is no terminal, the run writes a few plain
// lines instead of the screen, its progress on one stream and its troubles on another.
#pragma once

#include <string_view>

namespace tabulon {

class Log {
 public:
  virtual ~Log() = default;
  // One line of progress (standard output); the line end is added.
  virtual void Progress(std::string_view line) = 0;
  // One line of trouble (standard error): a warning, the report, "*Break*".
  virtual void Trouble(std::string_view line) = 0;
};

}  // namespace tabulon
