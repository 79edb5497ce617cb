// What a row of the in-memory screen shows to someone reading it: its bytes from a
// column on, with the trailing blanks dropped.
#pragma once

#include <string>

#include "platform/memory_screen.h"

namespace tabulon::testing {

inline std::string Shown(const MemoryScreen& screen, int row, int column = 1) {
  std::string text = screen.RowText(row).substr(column - 1);
  return text.erase(text.find_last_not_of(' ') + 1);
}

}  // namespace tabulon::testing
