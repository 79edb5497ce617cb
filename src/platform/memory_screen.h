// An in-memory 80x25 colour text screen: cells of (byte, colour) and a cursor,
// kept by the console write rule. Tests read it; the terminal console mirrors it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/console.h"

namespace tabulon {

struct Cell {
  char byte = ' ';
  std::uint8_t colour = kDefaultColour;
  friend bool operator==(const Cell&, const Cell&) = default;
};

class MemoryScreen : public Console {
 public:
  MemoryScreen();

  void Clear() override;
  void SetColour(int colour) override;
  void Move(int row, int column) override;
  void Write(std::string_view text) override;
  void WriteLine(std::string_view text) override;

  // 1-based; column 81 means "just after a byte in column 80" (the wrap is pending).
  int row() const { return row_; }
  int column() const { return column_; }
  int colour() const { return colour_; }
  const Cell& At(int row, int column) const { return cells_[row - 1][column - 1]; }
  // The 80 bytes of one row.
  std::string RowText(int row) const;
  // How many times rows 1 to 24 have scrolled up since the screen was made.
  int scrolls() const { return scrolls_; }

 protected:
  // Hooks for a console that mirrors the model onto a real device: a byte has been
  // put into a cell; the cursor has gone to a new row (a line end or a wrap, called
  // before a scroll that it causes); rows 1 to 24 have scrolled up.
  virtual void OnPut(int /*row*/, int /*column*/, const Cell& /*cell*/) {}
  virtual void OnLineEnd() {}
  virtual void OnScroll() {}

 private:
  void LineEnd();
  void PutByte(char byte);

  std::array<std::array<Cell, kScreenColumns>, kScreenRows> cells_{};
  int row_ = 1;
  int column_ = 1;
  int colour_ = kDefaultColour;
  int scrolls_ = 0;
};

}  // namespace tabulon
