// The console seam: an 80-by-25 text screen with 16 foreground colours on black,
// a cursor, and the write rule that wraps at column 80 and scrolls rows 1 to 24.
#pragma once

#include <string_view>

namespace tabulon {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;
inline constexpr int kTextRows = 24;  // row 25 lies outside the text area
inline constexpr int kDefaultColour = 7;

class Console {
 public:
  virtual ~Console() = default;
  virtual void Clear() = 0;
  virtual void SetColour(int colour) = 0;
  virtual void Move(int row, int column) = 0;
  virtual void Write(std::string_view text) = 0;
  virtual void WriteLine(std::string_view text) = 0;
  // Hands out whatever a buffered console still holds.
  virtual void Flush() {}
  // False for a console that shows nothing (standard output is no terminal): the
  // progress updates of every zone, host and node line are then not even built (about
  // 7% of a whole run on the 1,000,000-line benchmark list, where the log is a file).
  virtual bool Draws() const { return true; }
  // Marks the end of one screen update: a console on a terminal shows it now, in one
  // piece; a console that buffers a stream may keep it for a larger block.
  virtual void EndUpdate() {}
};

}  // namespace tabulon
