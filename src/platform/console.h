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
  // The one line that names a failure, for standard error, after the report: a
  // console whose standard error is its own screen writes it at the cursor in the
  // current colour, then a line end. One in memory shows it as a line of the screen.
  virtual void WriteErrorLine(std::string_view line) { WriteLine(line); }
  // Marks the end of one screen update: a console on a terminal shows it now, in one
  // piece; a console that buffers a stream may keep it for a larger block.
  virtual void EndUpdate() {}
};

}  // namespace tabulon
