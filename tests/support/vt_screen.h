// A small terminal that reads what the program writes to one: the cursor moves,
// colours, scroll region and glyphs it uses, and every other control byte as a fault.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace tabulon::testing {

// An 80x25 terminal with a scroll region and deferred wrap at column 80, as VT100s
// and their followers have. Glyphs are taken back to their code page 437 bytes.
class VtScreen {
 public:
  struct Cell {
    unsigned char byte = ' ';
    int colour = -1;  // the PC palette colour it was written in; -1 never written
  };

  VtScreen();
  void Feed(std::string_view bytes);

  const Cell& At(int row, int column) const { return cells_[row - 1][column - 1]; }
  std::string RowText(int row) const;  // the 80 bytes of one row
  int row() const { return row_; }
  int column() const { return column_; }
  int scroll_top() const { return top_; }
  int scroll_bottom() const { return bottom_; }
  bool colour_reset() const { return colour_ == -1; }  // colours back to the terminal's own
  // Everything it did not expect: control bytes, sequences it does not know, glyphs
  // outside the code page. Empty for a program that only writes what it means to.
  const std::vector<std::string>& faults() const { return faults_; }

 private:
  void Print(unsigned char byte);
  void LineFeed();
  void Csi(std::string_view parameters, char final);
  void Fault(std::string what);

  std::array<std::array<Cell, 80>, 25> cells_{};
  int row_ = 1, column_ = 1;
  bool wrap_pending_ = false;
  int top_ = 1, bottom_ = 25;
  int colour_ = -1;
  std::string pending_;  // an incomplete sequence or UTF-8 character
  std::vector<std::string> faults_;
};

}  // namespace tabulon::testing
